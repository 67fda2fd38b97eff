/*
 * Reads and measures regular files below a folder by walking the relative path one directory
 * descriptor at a time. Both public functions share that walk: it hands back the open last folder
 * and the final name, and they make one more call relative to that descriptor, then close it. A
 * failed walk gives none, just as a missing file does.
 */
#include "launcher/CaminhoCache.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

// The folder holding rel's last part, opened part by part; -1 when it cannot
// be. `nome` gets the last part.
int abreFolder(const std::string& pasta, std::string_view rel, std::string& nome) {
    int atual = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t inicio = 0;
    while (atual >= 0) {
        auto fim = rel.find('/', inicio);
        auto parte = rel.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio);
        // This break leaves `atual` open for the close after the loop; a failed openat ends the
        // loop with -1 and nothing to close.
        if (parte == "." || parte == "..") break;
        if (fim == std::string_view::npos) {
            if (parte.empty()) break;
            nome = std::string(parte);
            return atual;
        }
        inicio = fim + 1;
        // Empty parts are skipped, so "a//b" opens a and then yields b, while "a/" ends with an
        // empty name and is refused.
        if (parte.empty()) continue;
        const std::string s(parte);
        int sub = ::openat(atual, s.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(atual);
        atual = sub;
    }
    if (atual >= 0) ::close(atual);
    return -1;
}

} // namespace

std::optional<std::string> leArquivoDaPasta(const std::string& pasta, std::string_view rel, std::size_t max) {
    std::string nome;
    int dir = abreFolder(pasta, rel, nome);
    if (dir < 0) return std::nullopt;
    int fd = ::openat(dir, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> texto;
    struct stat st {};
    // Type and size come from the open descriptor, so they describe the very file read below.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= max) {
        std::string s(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t lidos = 0;
        bool ok = true;
        while (lidos < s.size()) {
            ssize_t n = ::read(fd, s.data() + lidos, s.size() - lidos);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0; // a file that shrank is read as far as it goes
                break;
            }
            lidos += static_cast<std::size_t>(n);
        }
        if (ok) {
            // Drops the unread tail: 100 bytes expected and 60 read leaves 60.
            s.resize(lidos);
            texto = std::move(s);
        }
    }
    ::close(fd);
    return texto;
}

std::optional<std::uint64_t> tamanhoNaPasta(const std::string& pasta, std::string_view rel) {
    std::string nome;
    int dir = abreFolder(pasta, rel, nome);
    if (dir < 0) return std::nullopt;
    struct stat st {};
    int r = ::fstatat(dir, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    ::close(dir);
    if (r != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

} // namespace launcher
