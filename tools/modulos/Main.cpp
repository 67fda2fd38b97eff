// ambrel-modulos-tabela: writes the launcher's module patch table
// ("manifesto.json" and "classes.bin") from pairs of movies: each code block
// of a replacement movie whose name the original movie has, with other code
// bytes, becomes one row that swaps the original's block for it. Without
// pairs the table is empty and every module loads as it came.
//
//   ambrel-modulos-tabela OUTDIR [MODULE ORIGINAL REPLACEMENT]...
//   ambrel-modulos-tabela out/app/assets/modulos 7.png 7.swf 7-android.swf
#include "platform/fs/FileIO.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/Scramble.h"
#include "platform/util/Json.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

std::string hex(std::string_view s) {
    static constexpr char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 0xf];
    }
    return out;
}

// The code blocks of a movie file (scrambled as the server sends it, or not).
std::map<std::string, util::Bytes> blocos(const fs::path& file) {
    auto bytes = readFile(file);
    if (!bytes) throw std::runtime_error("cannot read " + file.string());
    util::Bytes filme = looksLikeMovie(*bytes) ? *bytes : Scramble::unscramble(*bytes);
    auto contents = MovieContents::fromMovie(Movie::parse(filme));
    std::map<std::string, util::Bytes> out;
    for (auto& b : contents.code) out.emplace(b.name, std::move(b.code));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc - 2) % 3 != 0) {
        std::cerr << "usage: ambrel-modulos-tabela OUTDIR [MODULE ORIGINAL REPLACEMENT]...\n";
        return 2;
    }
    try {
        const fs::path saida = argv[1];
        nlohmann::json classes = nlohmann::json::array();
        util::Bytes blob;
        auto fatia = [&](const util::Bytes& b) {
            nlohmann::json f = {blob.size(), b.size()};
            blob.insert(blob.end(), b.begin(), b.end());
            return f;
        };
        for (int i = 2; i + 2 < argc; i += 3) {
            const std::string modulo = argv[i];
            auto original = blocos(argv[i + 1]);
            auto troca = blocos(argv[i + 2]);
            int linhas = 0;
            for (const auto& [nome, codigo] : troca) {
                auto o = original.find(nome);
                if (o == original.end() || o->second == codigo) continue;
                classes.push_back(
                    {{"modulo", modulo}, {"nome", hex(nome)}, {"o", fatia(o->second)}, {"n", fatia(codigo)}});
                ++linhas;
            }
            if (linhas == 0)
                throw std::runtime_error(modulo + ": the replacement changes no code block of the original");
        }
        fs::create_directories(saida);
        writeFileAtomic(saida / "classes.bin", util::ByteView(blob));
        writeFileAtomic(saida / "manifesto.json", util::Json::dump(nlohmann::json{{"classes", classes}}, 2) + "\n");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "ambrel-modulos-tabela: " << e.what() << "\n";
        return 1;
    }
}
