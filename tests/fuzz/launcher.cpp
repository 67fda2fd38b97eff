// The launcher's own files, as found in the application storage: the first
// byte picks which one the rest is (settings, saved accounts, a language
// table).
#include "FuzzInput.h"

#include "launcher/Armazem.h"
#include "launcher/Configuracao.h"
#include "launcher/ContasSalvas.h"
#include "launcher/Idiomas.h"

#include "platform/fs/EncryptedLocalStore.h"
#include "platform/util/Json.h"

#include <fstream>

// The first byte modulo 3 picks a reader and the bytes after it become that reader's input, so a
// first byte of 4 sends the rest to the saved accounts. The settings and accounts cases go through
// storage, so the temporary folder is set up before the choice; the language table is parsed from
// memory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::storage();
    if (size == 0) return 0;
    std::string rest(fuzz::text(data + 1, size - 1));
    switch (data[0] % 3) {
    case 0: {
        std::ofstream(dir / "configuracao.json", std::ios::binary | std::ios::trunc) << rest;
        launcher::Configuracao settings;
        settings.carrega({});
        (void)launcher::enderecoPermitido(settings.portal);
        break;
    }
    case 1:
        // Written through the store itself, so that the list reader gets these bytes as the item's
        // content instead of as its encrypted form.
        ambrel::EncryptedLocalStore::setItem(launcher::ContasSalvas::CHAVE, ambrel::util::ByteView(data + 1, size - 1));
        (void)launcher::ContasSalvas::lista();
        break;
    default:
        if (auto table = ambrel::util::Json::parse(rest)) {
            launcher::Idiomas::usaTabela(*table);
            for (auto& o : launcher::Idiomas::OPCOES()) {
                launcher::Idiomas::escolher(o.codigo);
                (void)launcher::Idiomas::t("Entrar na sua conta");
                (void)launcher::Idiomas::f("{0} de {1}", {"a", "b"});
            }
            launcher::Idiomas::redefine();
        }
        break;
    }
    return 0;
}
