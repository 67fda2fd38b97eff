/*
 * Draws the update notice and turns the phases of an update into its texts, buttons and progress
 * bar. It is built through the factory in two steps and first shows the offer; the owner then
 * reports each phase, and the whole view is refreshed from it. Clicks are only passed on as
 * events, so the notice itself starts, cancels and closes nothing.
 */
#include "launcher/AvisoAtualizacao.h"

#include "launcher/Desenho.h"
#include "launcher/Idiomas.h"
#include "launcher/TextoExterno.h"

#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/geom/Geom.h"

#include <algorithm>

namespace launcher {

using namespace ambrel;

namespace {

constexpr std::uint32_t COR_VERSOES = 0xCDBB98;
constexpr std::uint32_t COR_TRILHO = 0x493723;
constexpr std::uint32_t COR_ROTULO = 0x2A1405;
constexpr double ALFA_OCUPADO = 0.72;
constexpr double BOTAO_A = 80;
constexpr double PRINCIPAL_L = 450, SEGUNDO_L = 220;
// The full bar is 700 wide, which makes each percent 7 units in the drawing code.
constexpr double BARRA_X = 50, BARRA_Y = 382, BARRA_L = 700, BARRA_A = 18;

// These two phases show the second button as a cancel. The other busy phases wait for an answer in
// Android and offer none.
bool baixando(const std::string& fase) { return fase == "baixando" || fase == "conferindo"; }
bool ocupada(const std::string& fase) { return baixando(fase) || fase == "permissao" || fase == "instalando"; }

// Only the position, width and gradient vary; the label is added by the caller. Mouse children are
// off so that a click on the label counts as a click on the button.
std::shared_ptr<Sprite> botao(double x, double largura, std::uint32_t de, std::uint32_t ate) {
    auto b = std::make_shared<Sprite>();
    b->setX(x);
    b->setY(430);
    auto& g = *b->graphics();
    g.lineStyle(2, cor::BORDA, 1);
    g.beginGradientFill("linear", {de, ate}, {1, 1}, {0, 255},
                        Matrix::gradientBox(largura, BOTAO_A, 3.14159265358979 / 2));
    g.drawRoundRect(0, 0, largura, BOTAO_A, 32);
    g.endFill();
    b->setButtonMode(true);
    b->setMouseChildren(false);
    return b;
}

} // namespace

AvisoAtualizacao::AvisoAtualizacao(bool obrigatoria) : _obrigatoria(obrigatoria) {}
AvisoAtualizacao::~AvisoAtualizacao() = default;

// Building is kept out of the constructor because the click bindings need a shared pointer to the
// notice, which exists only once make_shared has returned.
std::shared_ptr<AvisoAtualizacao> AvisoAtualizacao::cria(const std::string& nova, const std::string& atual,
                                                         const std::optional<std::string>& notas, bool obrigatoria) {
    auto a = std::make_shared<AvisoAtualizacao>(obrigatoria);
    a->constroi(nova, atual, notas);
    return a;
}

std::string AvisoAtualizacao::cortaNotas(const std::string& notas) {
    // Counted in characters, never splitting one.
    if (cortaTexto(notas, NOTAS_MAX) == notas) return notas;
    // Notes that the first cut leaves unchanged are returned whole; only longer ones are cut, with
    // a limit two lower.
    return cortaTexto(notas, NOTAS_MAX - 2);
}

// Returns translation keys, not final text; the caller translates them and fills {0}. A phase not
// listed here, such as an error, offers another try.
std::string AvisoAtualizacao::rotuloDaFase(const std::string& fase) {
    if (fase == "baixando") return "BAIXANDO… {0}%";
    if (fase == "conferindo") return "AGUARDE…";
    if (fase == "permissao") return "PERMITA NO ANDROID";
    if (fase == "instalando") return "CONFIRME NO ANDROID";
    if (fase == "instalada") return "INSTALADA";
    return "TENTAR DE NOVO";
}

void AvisoAtualizacao::constroi(const std::string& nova, const std::string& atual,
                                const std::optional<std::string>& notas) {
    Desenho::veu(*graphics(), 0.7);

    _painel = std::make_shared<Sprite>();
    _painel->setX(PAINEL_X);
    _painel->setY(PAINEL_Y);
    Desenho::caixa(*_painel->graphics(), 0, 0, PAINEL_L, PAINEL_A, 24, 0.99);
    addChild(_painel);

    auto linha = [&](double x, double y, double largura, double tamanho, std::uint32_t c, bool negrito,
                     const std::string& texto) {
        // Autosize and wrapping are turned off so the line keeps its fixed box and stays centred
        // in it, whatever the length of the translation.
        auto t = Desenho::texto(tamanho, c, negrito, 0, "center");
        t->setAutoSize("none");
        t->setWordWrap(false);
        t->setX(x);
        t->setY(y);
        t->setWidth(largura);
        t->setHeight(tamanho + 14);
        t->setText(texto);
        _painel->addChild(t);
        return t;
    };
    _titulo = linha(30, 26, 740, 36, cor::OURO, true, Idiomas::t("Atualizar Ambrel Online"));
    _versoes =
        linha(30, 84, 740, 21, COR_VERSOES, false, Idiomas::f("Nova versão {0} · sua versão {1}", {nova, atual}));

    _corpo = Desenho::texto(25, cor::BRANCO, false, 700, Desenho::alinhamentoCorpo());
    _corpo->setAutoSize("none");
    _corpo->setX(50);
    _corpo->setY(132);
    _corpo->setWidth(700);
    _corpo->setHeight(CORPO_A);
    _painel->addChild(_corpo);
    const std::string padrao = Idiomas::t(_obrigatoria ? TEXTO_OBRIGATORIA : TEXTO_PADRAO);
    // A mandatory update shows its own text and ignores the notes, even when there are some.
    if (!_obrigatoria && notas && !notas->empty()) {
        // Notes are plain text; when they do not fit the standard text stays alone.
        poeCorpo(padrao + "\n\n" + cortaNotas(*notas));
        // The height can be measured only once the text is in the field, so the long version is
        // set first and replaced if it leaves less than 6 units free.
        if (_corpo->textHeight() > CORPO_A - 6) poeCorpo(padrao);
    } else {
        poeCorpo(padrao);
    }

    _trilho = std::make_shared<Shape>();
    auto& gt = *_trilho->graphics();
    gt.beginFill(COR_TRILHO, 1);
    gt.drawRoundRect(BARRA_X, BARRA_Y, BARRA_L, BARRA_A, 20);
    gt.endFill();
    _painel->addChild(_trilho);
    // Added after the track so that it is drawn over it; it stays empty until a phase reports
    // progress.
    _barra = std::make_shared<Shape>();
    _painel->addChild(_barra);

    _principal = botao(50, PRINCIPAL_L, 0xF3C866, 0xB57A22);
    _rotuloPrincipal = Desenho::texto(29, COR_ROTULO, true);
    _principal->addChild(_rotuloPrincipal);
    poeRotulo(*_rotuloPrincipal, Idiomas::t("ATUALIZAR"), PRINCIPAL_L, 20);
    _painel->addChild(_principal);

    _segundo = botao(530, SEGUNDO_L, 0x49321C, 0x2A1A0E);
    _rotuloSegundo = Desenho::texto(25, cor::CREME, false);
    _segundo->addChild(_rotuloSegundo);
    poeRotulo(*_rotuloSegundo, Idiomas::t("Agora não"), SEGUNDO_L, 22);
    // A mandatory notice opens without a way to dismiss it; the button is still built, because a
    // download shows it as the cancel.
    _segundo->setVisible(!_obrigatoria);
    _painel->addChild(_segundo);

    _rodape =
        linha(30, 534, 740, 20, COR_VERSOES, false, Idiomas::t("Não precisa abrir o navegador nem procurar arquivos."));

    auto eu = self<AvisoAtualizacao>();
    _principal->addEventListener(MouseEvent::CLICK, Function::bind(eu, &AvisoAtualizacao::tocaPrincipal));
    _segundo->addEventListener(MouseEvent::CLICK, Function::bind(eu, &AvisoAtualizacao::tocaSegundo));
}

void AvisoAtualizacao::poeCorpo(const std::string& texto) { Idiomas::poe(*_corpo, texto); }

// The scale is reset first because the same field is relabelled on each phase; otherwise a shrunk
// label would keep its old scale and be measured wrongly. The full height is taken before fitting,
// so a label reduced from 40 to 34 high moves down by 3 and keeps its middle line.
void AvisoAtualizacao::poeRotulo(TextField& campo, const std::string& texto, double largura, double y) {
    campo.setScaleX(1);
    campo.setScaleY(1);
    campo.setText(texto);
    const double altura = campo.height();
    // A long translation stays inside its button, shrunk about its middle.
    Desenho::encaixa(campo, largura - 24);
    campo.setX((largura - campo.width()) / 2);
    campo.setY(y + (altura - campo.height()) / 2);
}

void AvisoAtualizacao::desenhaBarra(int progresso) {
    // Progress outside 0 to 100 is clamped: 45 gives 315 units, and 150 gives the full 700.
    _larguraBarra = std::clamp(progresso, 0, 100) * 7.0;
    auto& g = *_barra->graphics();
    g.clear();
    // The old bar is already cleared, so zero progress leaves just the track.
    if (_larguraBarra <= 0) return;
    g.beginFill(cor::OURO, 1);
    g.drawRoundRect(BARRA_X, BARRA_Y, _larguraBarra, BARRA_A, 20);
    g.endFill();
}

// Sets each changing part again on every call, so phases may arrive in any order and nothing of
// the previous one remains. The message is translated before it is cut, so the limit applies to
// the text shown.
void AvisoAtualizacao::estado(const std::string& fase, const std::string& mensagem, int progresso) {
    const bool ocupado = ocupada(fase);
    // The extension's messages are plain text of any length.
    std::string corpo = cortaTexto(Idiomas::t(mensagem));
    if (fase == "baixando")
        corpo += "\n\n" + Idiomas::t("Aguarde. Depois o Android vai pedir sua confirmação.\n\nNão feche o aplicativo.");
    poeCorpo(corpo);

    // Once installed, the main button stops responding but keeps full opacity; only busy phases
    // dim it.
    _principalAtivo = !ocupado && fase != "instalada";
    _principal->setAlpha(ocupado ? ALFA_OCUPADO : 1);
    _principal->setMouseEnabled(_principalAtivo);
    _principal->setButtonMode(_principalAtivo);

    // While downloading, the button shows even on a mandatory notice, as the cancel. In the phases
    // waiting on Android it is hidden, and in the rest it shows only when the update is optional.
    _segundo->setVisible(baixando(fase) || (!ocupado && !_obrigatoria));
    poeRotulo(*_rotuloSegundo, Idiomas::t(baixando(fase) ? "Cancelar" : "Agora não"), SEGUNDO_L, 22);

    // Only the download label has a place for a number: progress 45 fills {0} to give 45%, and the
    // clamp keeps it in step with the bar.
    auto rotulo = rotuloDaFase(fase);
    poeRotulo(*_rotuloPrincipal,
              fase == "baixando" ? Idiomas::f(rotulo, {std::to_string(std::clamp(progresso, 0, 100))})
                                 : Idiomas::t(rotulo),
              PRINCIPAL_L, 20);
    desenhaBarra(progresso);
}

void AvisoAtualizacao::tocaPrincipal() {
    // The flag is tested here as well as on the button, so a click event dispatched by code during
    // a busy phase starts nothing.
    if (_principalAtivo) dispatchEvent(std::make_shared<Event>("atualizar"));
}

// Cancelling and dismissing send the same close event; the owner has to tell them apart by the
// phase it is in.
void AvisoAtualizacao::tocaSegundo() { dispatchEvent(std::make_shared<Event>(Event::CLOSE)); }

} // namespace launcher
