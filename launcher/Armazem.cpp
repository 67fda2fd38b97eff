#include "launcher/Armazem.h"

#include "platform/fs/EncryptedLocalStore.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/SharedObject.h"

namespace launcher {

using namespace ambrel;

std::optional<std::string> Armazem::lePacote(const std::string& caminho) {
    return readText(*File::applicationDirectory()->resolvePath(caminho));
}

std::optional<std::string> Armazem::leArmazenamento(const std::string& caminho) {
    return readText(*File::applicationStorageDirectory()->resolvePath(caminho));
}

std::optional<std::string> Armazem::leTexto(const std::string& store, const std::string& chave) {
    auto so = SharedObject::getLocal(store);
    auto v = so->data()->get(chave);
    if (v.isNullish()) return std::nullopt;
    return v.toString();
}

void Armazem::gravaTexto(const std::string& store, const std::string& chave, const std::string& valor) {
    auto so = SharedObject::getLocal(store);
    so->data()->set(chave, Value(valor));
    so->flush();
}

void Armazem::apagaTexto(const std::string& store, const std::string& chave) {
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
    return std::string(b->begin(), b->end());
}

void Armazem::gravaItem(const std::string& nome, const std::string& conteudo) {
    EncryptedLocalStore::setItem(nome, util::asBytes(conteudo));
}

void Armazem::removeItem(const std::string& nome) { EncryptedLocalStore::removeItem(nome); }

} // namespace launcher
