/*
 * Wraps the platform's files, key-value stores and encrypted items behind static calls, with one
 * process-wide flag guarding the writes. The flag starts as writable and changes only through the
 * check or the reset. Writers test it before touching a file or a store, while readers ignore it
 * and keep working when storage takes no writes.
 */
#include "launcher/Armazem.h"

#include "launcher/PassoGuardado.h"

#include "platform/fs/EncryptedLocalStore.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/SharedObject.h"
#include "platform/util/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace launcher {

using namespace ambrel;

namespace {

// The default state is writable with no reason, so writes made before any check go ahead.
struct Gravacao {
    bool gravavel = true;
    std::string motivo;
};

Gravacao& gravacao() {
    static Gravacao g;
    return g;
}

// Must come first in each writer: a store changed in memory before this throws would differ from
// what is on disk.
void exigeGravacao() {
    if (!gravacao().gravavel) throw FalhaJaRelatada("the application storage takes no writes");
}

// Whether the folder takes a new file with bytes in it. The probe is removed
// at once, so nothing of it needs to reach the disk: no sync (two of them,
// file and folder, were a tenth of a first start).
void sonda(const std::filesystem::path& arquivo) {
    // O_TRUNC reuses a probe left by an interrupted run, and O_NOFOLLOW makes the open fail if the
    // name is a symbolic link.
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + arquivo.string());
    const bool escrito = ::write(fd, "ok", 2) == 2;
    // errno is saved at once, since the close and the removal below may overwrite it.
    const int erro = escrito ? 0 : errno;
    const bool fechado = ::close(fd) == 0;
    const int erroFechar = fechado ? 0 : errno;
    // Removed before either error is thrown, so a failed write does not leave the probe behind. A
    // removal that fails throws too and counts as a failed check.
    std::filesystem::remove(arquivo);
    if (!escrito)
        throw std::system_error(erro ? erro : EIO, std::generic_category(), "cannot write " + arquivo.string());
    // Some file systems report a failed write only on close, so this result counts as well.
    if (!fechado) throw std::system_error(erroFechar, std::generic_category(), "cannot write " + arquivo.string());
}

} // namespace

bool Armazem::verificaGravacao() {
    auto& g = gravacao();
    // Starts from a clean state, so a repeated check can turn a failed storage back to writable.
    g = Gravacao{};
    const std::filesystem::path pasta = File::applicationStorageDirectory()->path();
    try {
        // An existing folder is not an error here; on a first start this creates it.
        std::filesystem::create_directories(pasta);
        sonda(pasta / ".gravacao");
    } catch (const std::exception& e) {
        g.gravavel = false;
        g.motivo = e.what();
        // Said once here; the writes that follow fail without a word each.
        util::trace("launcher: the application storage " + pasta.string() + " takes no writes (" + g.motivo +
                    "): nothing is saved in this run");
    }
    return g.gravavel;
}

bool Armazem::gravavel() { return gravacao().gravavel; }

// The reference is to the shared state, so its text changes with the next check or reset; copy it
// to keep it.
const std::string& Armazem::motivoSemGravacao() { return gravacao().motivo; }

void Armazem::redefine() { gravacao() = Gravacao{}; }

std::optional<std::string> Armazem::lePacote(const std::string& caminho) {
    return readText(*File::applicationDirectory()->resolvePath(caminho));
}

std::optional<std::string> Armazem::leArmazenamento(const std::string& caminho) {
    return readText(*File::applicationStorageDirectory()->resolvePath(caminho));
}

std::optional<std::string> Armazem::leInicioArmazenamento(const std::string& caminho, std::size_t maxBytes) {
    auto f = File::applicationStorageDirectory()->resolvePath(caminho);
    // Opened in binary so that the byte limit counts the bytes as they are on disk.
    std::ifstream in(f->path(), std::ios::binary);
    if (!in) return std::nullopt;
    std::string texto(maxBytes, '\0');
    in.read(texto.data(), static_cast<std::streamsize>(maxBytes));
    // A file shorter than the limit sets the end and fail bits, which is normal here; only the bad
    // bit means a real read error.
    if (in.bad()) return std::nullopt;
    // Trims the buffer to what was read: a 10-byte file with a limit of 4096 gives 10 characters,
    // and an empty file gives an empty string, not none.
    texto.resize(static_cast<std::size_t>(in.gcount()));
    return texto;
}

std::optional<std::uintmax_t> Armazem::tamanhoArmazenamento(const std::string& caminho) {
    auto f = File::applicationStorageDirectory()->resolvePath(caminho);
    std::error_code ec;
    // The error_code overload reports a missing file without throwing, and any other failure also
    // becomes none.
    auto n = std::filesystem::file_size(f->path(), ec);
    if (ec) return std::nullopt;
    return n;
}

void Armazem::gravaArmazenamento(const std::string& caminho, const std::string& texto) {
    exigeGravacao();
    writeFileAtomic(*File::applicationStorageDirectory()->resolvePath(caminho), texto);
}

std::optional<std::string> Armazem::leTexto(const std::string& store, const std::string& chave) {
    auto so = SharedObject::getLocal(store);
    auto v = so->data()->get(chave);
    // A member stored as null reads the same as an absent one; other types are converted to text.
    if (v.isNullish()) return std::nullopt;
    return v.toString();
}

void Armazem::gravaTexto(const std::string& store, const std::string& chave, const std::string& valor) {
    exigeGravacao();
    auto so = SharedObject::getLocal(store);
    so->data()->set(chave, Value(valor));
    // The set alone changes only the store's data in memory; the flush is what asks for it to be
    // written.
    so->flush();
}

void Armazem::apagaTexto(const std::string& store, const std::string& chave) {
    exigeGravacao();
    auto so = SharedObject::getLocal(store);
    so->data()->remove(chave);
    so->flush();
}

std::optional<std::string> Armazem::lePreferencia(const std::string& chave) {
    auto so = SharedObject::getLocal("tavenmoor_prefs", "/");
    auto v = so->data()->get(chave);
    if (v.isNullish()) return std::nullopt;
    return v.toString();
}

bool Armazem::seguroSuportado() { return EncryptedLocalStore::isSupported(); }

std::optional<std::string> Armazem::leItem(const std::string& nome) {
    auto b = EncryptedLocalStore::getItem(nome);
    if (!b) return std::nullopt;
    // Copied byte for byte with its length, so zero bytes inside the item survive.
    return std::string(b->begin(), b->end());
}

void Armazem::gravaItem(const std::string& nome, const std::string& conteudo) {
    exigeGravacao();
    EncryptedLocalStore::setItem(nome, util::asBytes(conteudo));
}

void Armazem::removeItem(const std::string& nome) {
    exigeGravacao();
    EncryptedLocalStore::removeItem(nome);
}

} // namespace launcher
