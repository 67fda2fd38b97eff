// A code module's bytes (loader type 3) as the module loader takes them: the
// md5-tagged header of a listed file, the size test against the UI size
// table, unscrambling, then the movie loaded into the game code domain.
// Input: a flags byte (1: the file is on the check list, 2: the size table
// lists it, 4: the list gives the md5 of the file's own header), four bytes
// of listed size (big-endian), then the file.
#include "FuzzLoader.h"

#include "framework/loader/ModuleLoader.h"

using namespace com::quillsen::loader;
using com::quillsen::ui::ComponentSetting;

namespace {
constexpr const char* kUrl = "http://127.0.0.1/res/7.png";
constexpr const char* kMd5 = "0123456789abcdef0123456789abcdef";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    fuzz::freshShellDomain();
    const std::uint8_t flags = data[0];
    const std::int32_t listedSize =
        static_cast<std::int32_t>((std::uint32_t(data[1]) << 24) | (data[2] << 16) | (data[3] << 8) | data[4]);
    if (flags & 1) {
        std::string md5 = kMd5;
        if ((flags & 4) && size >= 5 + 37) md5.assign(reinterpret_cast<const char*>(data) + 10, 32);
        const std::string key = ComponentSetting::getMD5FilePathByUrl(kUrl);
        ComponentSetting::md5Dic[key] = md5;
        ComponentSetting::checkMD5[key] = md5;
        ComponentSetting::MD5_OBJECT.push_back(md5);
    }
    if (flags & 2) UiConfigAnalyzer::setData(UiConfigAnalyzer::SizeTable{{"7.png", listedSize}});
    (void)ModuleLoader::passesSizeTest(kUrl, size - 5);

    auto loader = std::make_shared<ModuleLoader>();
    auto answered = fuzz::answers(loader);
    loader->loadFromBytes(std::make_shared<ambrel::ByteArray>(ambrel::util::Bytes(data + 5, data + size)),
                          fuzz::request(kUrl, data::LoaderInfo::MODULE_LOADER));
    if (*answered != 0) __builtin_trap(); // never inside loadFromBytes
    fuzz::settle(answered);
    if (*answered != 1) __builtin_trap();
    loader->dispose();
    fuzz::resetFramework();
    return 0;
}
