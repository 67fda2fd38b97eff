// A downloaded update package (a ZIP of the package folder) as the updater
// unpacks and swaps it in: either the new folder is in place with its
// application.xml and the installed keys, or the installed folder is left as
// it was, with nothing left beside it.
#include "FuzzInput.h"

#include "platform/app/Updater.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

constexpr const char* kInstalled = "<application><id>instalado</id></application>";
constexpr const char* kKeys = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path root = fuzz::storage() / "atualizacao-fuzz";
    const fs::path package = root / "pacote";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(package);
    write(package / "application.xml", kInstalled);
    write(package / "code-keys.txt", kKeys);
    const fs::path archive = root / "pacote.zip";
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    bool installed = true;
    try {
        ambrel::Updater::installArchive(archive, package);
    } catch (const std::runtime_error&) {
        installed = false;
    }
    if (fs::exists(root / "pacote.novo") || fs::exists(root / "pacote.antigo")) __builtin_trap();
    if (!fs::is_regular_file(package / "application.xml")) __builtin_trap();
    if (readAll(package / "code-keys.txt") != kKeys) __builtin_trap();
    if (!installed && readAll(package / "application.xml") != kInstalled) __builtin_trap();
    fs::remove_all(root, ec);
    return 0;
}
