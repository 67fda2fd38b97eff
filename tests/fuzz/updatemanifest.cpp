// The update manifest ("android/versao.json") as the launcher reads it: is it
// newer, mandatory, its notes per language, the checks before the updater is
// asked to install, the notice it shows, and the updater's status levels.
#include "FuzzInput.h"

#include "launcher/AtualizadorApp.h"
#include "launcher/AvisoAtualizacao.h"
#include "launcher/Idiomas.h"
#include "launcher/Regras.h"
#include "platform/util/Json.h"

using launcher::AtualizadorApp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::storage();
    const std::string text(fuzz::text(data, size));
    (void)AtualizadorApp::leEstado(text);
    auto m = ambrel::util::Json::parse(text);
    if (!m || !m->is_object()) return 0;
    auto field = [&](const char* key) {
        auto it = m->find(key);
        return it != m->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string versao = field("versao");
    (void)launcher::compara(versao, "1.0.0");
    (void)launcher::compara("1.0.0", versao);
    if (launcher::compara(versao, versao) != 0) __builtin_trap();
    const bool obrigatoria = AtualizadorApp::obrigatoria(*m);
    for (auto& o : launcher::Idiomas::OPCOES()) (void)AtualizadorApp::notas(*m, o.codigo);
    const std::string arquivo = field("arquivo");
    const std::string url = "https://127.0.0.1/android/" + arquivo;
    if (AtualizadorApp::pedidoValido(url, *m) && !AtualizadorApp::nomeSimples(arquivo)) __builtin_trap();
    if (auto estado = field("fase"); !estado.empty()) (void)AtualizadorApp::faseOcupada(estado);
    if (size <= 4096) {
        auto aviso = launcher::AvisoAtualizacao::cria(versao, "1.0.0", AtualizadorApp::notas(*m, "pt"), obrigatoria);
        aviso->estado(field("fase"), field("mensagem"), static_cast<int>(size % 101));
    }
    return 0;
}
