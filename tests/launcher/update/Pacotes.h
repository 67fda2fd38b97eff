/*
 * Builds update packages in memory as byte strings, ready to be written to a server folder. Movie
 * bytes and descriptor text are made first and then passed to the archive builder as the contents
 * of named entries. A signature sits inside a movie's code block, not on the archive, so signed
 * and unsigned movies can travel in the same kind of ZIP.
 */
#pragma once
// Update packages built in the tests: ZIP archives of a package folder, with
// or without signed movies, and what the updater reports about them.
#include "platform/movie/CodeSignature.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/SigningKey.h"
#include "platform/util/Bytes.h"

#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace launcher::teste {

// Entries in order; a name ending in "/" is a folder.
inline std::string zipCom(const std::vector<std::pair<std::string, std::string>>& entradas) {
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
    zip_t* z = zip_open_from_source(fonte, ZIP_TRUNCATE, &erro);
    if (!z) throw std::runtime_error("zip_open_from_source");
    // zip_close drops the archive's reference to the source, so this extra one keeps the buffer
    // alive for reading the result back.
    zip_source_keep(fonte);
    for (auto& [nome, dados] : entradas) {
        if (!nome.empty() && nome.back() == '/') {
            zip_dir_add(z, nome.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip releases this copy with free(), hence malloc; the extra byte keeps the request
        // above zero for an empty entry.
        auto* copia = static_cast<char*>(malloc(dados.size() + 1));
        std::copy(dados.begin(), dados.end(), copia);
        zip_source_t* s = zip_source_buffer(z, copia, dados.size(), 1);
        // A successful add hands `s` to the archive; after a failed one it still belongs to this
        // code.
        if (zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            throw std::runtime_error(std::string("zip_file_add: ") + zip_strerror(z));
        }
    }
    if (zip_close(z) < 0) throw std::runtime_error("zip_close");
    zip_source_open(fonte);
    zip_source_seek(fonte, 0, SEEK_END);
    auto tamanho = zip_source_tell(fonte);
    zip_source_seek(fonte, 0, SEEK_SET);
    std::string out(static_cast<std::size_t>(tamanho), '\0');
    zip_source_read(fonte, out.data(), tamanho);
    zip_source_close(fonte);
    zip_source_free(fonte);
    return out;
}

// A movie with one code block, signed by `chave` (or not at all).
inline std::string filmeCom(const ambrel::SigningKey* chave) {
    ambrel::MovieContents c;
    ambrel::CodeBlock bloco;
    bloco.name = "codigo";
    // The literal is split because a hex escape takes in each hex digit that follows, and the E of
    // ELF is one.
    ambrel::util::Bytes modulo = ambrel::util::toBytes("\x7f"
                                                       "ELF not really a module");
    bloco.code = chave ? ambrel::CodeSignature::sign(modulo, *chave) : modulo;
    c.code.push_back(bloco);
    ambrel::Movie m;
    m.tags = c.toTags();
    return ambrel::util::toString(m.serialize());
}

inline std::string descritor(const std::string& versao) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<application xmlns=\"http://ns.ambrel.online/application/1.0\">"
           "<id>online.ambrel</id><versionNumber>" +
           versao + "</versionNumber></application>\n";
}

} // namespace launcher::teste
