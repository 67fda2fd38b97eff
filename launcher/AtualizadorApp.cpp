/*
 * Runs one update notice from showing to closing. The notice's events lead to instalar and fechar,
 * while the extension's statuses return through aoEstado, which refreshes the busy flag and
 * redraws. A set _aviso means the flow is open, and _ultimo keeps the last phase so that a notice
 * rebuilt for another screen resumes there. Closing during a busy phase takes two steps: a cancel,
 * then a wait for a phase that is not busy or for the timer.
 */
#include "launcher/AtualizadorApp.h"

#include "launcher/AvisoAtualizacao.h"
#include "launcher/Configuracao.h"
#include "launcher/Idiomas.h"
#include "launcher/PassoGuardado.h"
#include "launcher/PonteAtualizador.h"
#include "launcher/TelaLogin.h"

#include "platform/core/Events.h"
#include "platform/core/Timer.h"
#include "platform/util/Json.h"

#include <algorithm>
#include <cmath>

namespace launcher {

using namespace ambrel;

namespace {

// A missing key and a value that is not text both read as empty, so a malformed manifest fails the
// later checks instead of throwing.
std::string texto(const nlohmann::json& m, const char* chave) {
    auto it = m.find(chave);
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool hex64(const std::string& s) {
    return s.size() == 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

} // namespace

AtualizadorApp::~AtualizadorApp() { paraEspera(); }

// Only a JSON true counts; the text "true" or the number 1 leaves the update optional.
bool AtualizadorApp::obrigatoria(const nlohmann::json& m) {
    auto it = m.find("obrigatoria");
    return it != m.end() && it->is_boolean() && it->get<bool>();
}

// The entry for the language wins if it is not empty. The general "notas" text is a fallback for
// "pt" alone, so players of other languages get no notes rather than Portuguese ones.
std::optional<std::string> AtualizadorApp::notas(const nlohmann::json& m, const std::string& idioma) {
    if (auto it = m.find("notasIdiomas"); it != m.end() && it->is_object()) {
        if (auto n = it->find(idioma); n != it->end() && n->is_string() && !n->get<std::string>().empty())
            return n->get<std::string>();
    }
    if (idioma == "pt") {
        if (auto n = texto(m, "notas"); !n.empty()) return n;
    }
    return std::nullopt;
}

// The name is appended to a URL, so separators, query, fragment, escape and port characters are
// refused. Any ".." is refused too, even inside a name such as "a..b.apk".
bool AtualizadorApp::nomeSimples(const std::string& a) {
    if (a.empty() || a == "." || a.find("..") != std::string::npos) return false;
    if (a.find_first_of("/\\?#%:") != std::string::npos) return false;
    // The cast keeps UTF-8 bytes from 0x80 up from turning negative and being taken for control
    // characters.
    return std::none_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool AtualizadorApp::pedidoValido(const std::string& url, const nlohmann::json& m) {
    if (!m.is_object() || !enderecoPermitido(url) || !nomeSimples(texto(m, "arquivo"))) return false;
    if (!hex64(texto(m, "sha256"))) return false;
    auto t = m.find("tamanho");
    if (t == m.end() || !t->is_number()) return false;
    const double n = t->get<double>();
    // The size must be a whole number of at least 1: 0 and 1.5 are refused, 2.0 passes.
    return std::isfinite(n) && n >= 1 && n == std::floor(n);
}

bool AtualizadorApp::faseOcupada(const std::string& f) {
    return f == "baixando" || f == "conferindo" || f == "instalando" || f == "permissao";
}

std::optional<AtualizadorApp::Estado> AtualizadorApp::leEstado(const std::string& nivel) {
    auto doc = util::Json::parse(nivel);
    if (!doc || !doc->is_object()) return std::nullopt;
    Estado e;
    // A phase that is not text is an unknown one: a failure the player may retry.
    e.fase = texto(*doc, "fase");
    e.mensagem = texto(*doc, "mensagem");
    if (auto p = doc->find("progresso"); p != doc->end() && p->is_number()) {
        double v = p->get<double>();
        // Fractions are dropped after the clamp: 42.9 gives 42, 250 gives 100.
        e.progresso = std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, 100.0)) : 0;
    }
    return e;
}

void AtualizadorApp::mostrar(const std::shared_ptr<TelaLogin>& tela, const std::string& portal, const nlohmann::json& m,
                             const std::string& atual) {
    if (_aviso || !tela || !m.is_object()) return;
    _m = m;
    _portal = portal;
    _atual = atual;
    _tela = tela;
    // Clears what an earlier notice left, so monta starts without an old phase.
    _ultimo.reset();
    _ocupado = false;
    _fechaPendente = false;
    monta();
}

void AtualizadorApp::monta() {
    auto tela = _tela.lock();
    if (!tela) return;
    const bool obrig = obrigatoria(_m);
    _aviso = AvisoAtualizacao::cria(texto(_m, "versao"), _atual, notas(_m, Idiomas::codigo()), obrig);
    auto eu = self<AtualizadorApp>();
    _aviso->addEventListener("atualizar", Function::bind(eu, &AtualizadorApp::instalar));
    _aviso->addEventListener(Event::CLOSE, Function::bind(eu, &AtualizadorApp::fechar));
    if (_ultimo) _aviso->estado(_ultimo->fase, _ultimo->mensagem, _ultimo->progresso);
    tela->setBloqueada(obrig);
    tela->mostraAviso(_aviso);
}

void AtualizadorApp::telaNova(const std::shared_ptr<TelaLogin>& tela) {
    if (!_aviso || !tela) return;
    _tela = tela;
    // Built anew, so its texts follow the language of the new screen.
    monta();
}

void AtualizadorApp::mostraEstado(const std::string& fase, const std::string& mensagem, int progresso) {
    // Recorded even without a notice on screen, since monta replays it.
    _ultimo = Estado{fase, mensagem, progresso};
    if (_aviso) _aviso->estado(fase, mensagem, progresso);
}

void AtualizadorApp::instalar() {
    if (_ocupado || !_aviso) return;
    const std::string url = _portal + "/android/" + texto(_m, "arquivo");
    if (!pedidoValido(url, _m)) {
        mostraEstado("erro", FALHA_INICIO, 0);
        return;
    }
    // The bridge is opened on the first request and kept, so a retry reuses it with its one
    // listener.
    if (!_ponte) {
        tentaPasso("opening the updater", [&] {
            _ponte = PonteAtualizador::cria();
            _ponte->addEventListener(StatusEvent::STATUS,
                                     Function::bind(self<AtualizadorApp>(), &AtualizadorApp::aoEstado));
        });
    }
    if (!_ponte) {
        mostraEstado("erro", FALHA_INICIO, 0);
        return;
    }
    // Set before iniciar, so that a status delivered during that call can still change it; setting
    // it afterwards would overwrite that answer.
    _ocupado = true;
    mostraEstado("baixando", "Preparando a atualização…", 0);
    int codigo = 0;
    if (auto v = _m.find("versionCode"); v != _m.end() && v->is_number()) {
        double d = v->get<double>();
        // The range is checked first because casting a double outside int is undefined. A missing,
        // non-numeric or too large value, such as 2147483648, leaves 0.
        if (std::isfinite(d) && d >= -2147483648.0 && d <= 2147483647.0) codigo = static_cast<int>(d);
    }
    bool chamado = tentaPasso("starting the update", [&] {
        _ponte->iniciar(url, _m["tamanho"].get<double>(), texto(_m, "sha256"), codigo, Idiomas::codigo());
    });
    if (!chamado) {
        _ocupado = false;
        mostraEstado("erro", FALHA_INICIO, 0);
    }
}

void AtualizadorApp::aoEstado(StatusEvent& e) {
    if (!_aviso || e.code != "estado") return;
    auto estado = leEstado(e.level);
    if (!estado) return;
    _ocupado = faseOcupada(estado->fase);
    // Shown before a pending close completes, because fechar drops an optional notice, while a
    // mandatory one stays open with this phase on it.
    mostraEstado(estado->fase, estado->mensagem, estado->progresso);
    if (_fechaPendente && !_ocupado) fechar();
}

void AtualizadorApp::paraEspera() {
    if (_espera) _espera->stop();
    _espera.reset();
}

void AtualizadorApp::fechar() {
    if (!_aviso) return;
    if (_ocupado) {
        if (_fechaPendente) return;
        _fechaPendente = true;
        if (_ponte) tentaPasso("cancelling the update", [&] { _ponte->cancelar(); });
        // An extension that never answers the cancel does not hold the notice.
        auto fraco = weakSelf<AtualizadorApp>();
        // The weak reference lets the flow be destroyed while the timer runs.
        _espera = Timer::once(ESPERA_CANCELAR_MS, [fraco] {
            auto s = fraco.lock();
            if (!s || !s->_fechaPendente) return;
            // Must be cleared before fechar is called again, or that call would take the busy
            // branch and return at the pending check.
            s->_ocupado = false;
            s->mostraEstado("erro", "Atualização cancelada.", 0);
            s->fechar();
        });
        return;
    }
    _fechaPendente = false;
    paraEspera();
    // A mandatory notice ends only its pending cancel here; it stays open for another try, and the
    // screen's block is not lifted.
    if (obrigatoria(_m)) return;
    // The screen's slot is emptied only if it still holds this notice, so another one put there
    // meanwhile is left alone.
    if (auto tela = _tela.lock(); tela && tela->aviso() == _aviso) tela->fechaAviso();
    _aviso.reset();
    _m = nlohmann::json();
    _tela.reset();
    _ultimo.reset();
}

} // namespace launcher
