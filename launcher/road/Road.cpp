#include "launcher/road/Road.h"

#include "launcher/road/PonteTeste.h"

#include "launcher/Armazem.h"
#include "launcher/AtualizadorApp.h"
#include "launcher/AvisoAtualizacao.h"
#include "launcher/Botao.h"
#include "launcher/BotaoConexao.h"
#include "launcher/CompatGpu.h"
#include "launcher/CtrlToque.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/ListaContas.h"
#include "launcher/PainelPrecarga.h"
#include "launcher/PassoGuardado.h"
#include "launcher/QteToque.h"
#include "launcher/TavBaixa.h"
#include "launcher/TavPrecarga.h"
#include "launcher/TelaLogin.h"
#include "launcher/TelemetriaApp.h"
#include "launcher/TextoExterno.h"
#include "launcher/ToqueSkill.h"

#include "platform/app/NativeApplication.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Clock.h"
#include "platform/core/Object.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Mouse.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/host/Host.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/util/Random.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

using namespace ambrel;

namespace {

// The disk cache's counters, read by name: the cache is part of the
// launcher only when it was built in.
struct Contadores {
    // Set last in le(), so it is true only when all four counters were read.
    bool presente = false;
    int acertos = 0, revalidados = 0, baixados = 0, semRede404 = 0;

    static Contadores le() {
        Contadores c;
        ClassRef cache;
        launcher::tentaPasso("reading the disk cache's counters", [&] {
            cache = ApplicationDomain::current()->findDefinition("TavCacheDisco");
            // Without the class the counters stay 0 and presente stays false, which run() prints
            // as a line of its own.
            if (!cache) return;
            c.acertos = cache->getStatic("acertos").toInt32();
            c.revalidados = cache->getStatic("revalidados").toInt32();
            c.baixados = cache->getStatic("baixados").toInt32();
            c.semRede404 = cache->getStatic("semRede404").toInt32();
            c.presente = true;
        });
        return c;
    }
};

struct Road {
    Host& host;
    // Not owned: the caller's launcher in the first start, then the one proprio keeps alive.
    launcher::LauncherAndroid* app;
    const RoadOptions& opt;
    // The picture directory of the current start, not always opt.shots.
    std::string shots;
    int shot = 0;
    std::shared_ptr<launcher::LauncherAndroid> proprio; // the launcher of a later start

    void say(const std::string& s) {
        // Flushed line by line, so that the progress is already out if a later step hangs or the
        // program dies.
        std::printf("road: %s\n", s.c_str());
        std::fflush(stdout);
    }

    static constexpr int QUADROS_ANTES_DA_FOTO = 26;

    // The result is always 1, so a step can report and leave with one "return fail(...)". The
    // step's name also goes into a file name, so it must not hold a path separator.
    int fail(const std::string& step, const std::string& why) {
        std::fprintf(stderr, "road: FAILED at step \"%s\": %s\n", step.c_str(), why.c_str());
        picture("failed-" + step);
        return 1;
    }

    // A picture of a gesture in progress (`agora`) is taken at once: waiting
    // would let its trail fade.
    void picture(const std::string& name, bool agora = false) {
        std::error_code ec;
        std::filesystem::create_directories(shots, ec);
        char file[64];
        std::snprintf(file, sizeof file, "%02d-", ++shot);
        auto path = (std::filesystem::path(shots) / (file + name + ".png")).string();
        // A proxy appears at the next scan of the filter proxies (every 25
        // frames): a picture of the shell or the game waits it out.
        if (app && app->jogo() && !agora) host.step(QUADROS_ANTES_DA_FOTO);
        try {
            host.renderNow();
            host.renderPng(path);
            say("picture " + path);
        } catch (const std::exception& e) {
            say("no picture " + path + ": " + e.what());
        }
    }

    // Taps the middle of the object's bounds in stage coordinates: x 100 and width 40 give 120.
    // One frame then runs, so callers can check the effect at once. It takes a reference, so
    // pointers are checked for null before the call.
    void tapOn(const DisplayObject& obj) {
        auto b = obj.getBounds(*host.stage());
        host.tap(b.x + b.width / 2, b.y + b.height / 2);
        host.step(1);
    }

    // A cold start on the fresh storage, then a warm one on what it left.
    int run() {
        // Replayable draws (the mini-game's creatures among them).
        util::Random::global().seed(2027);
        ponte = road::PonteTeste::le();
        if (ponte) say("test bridge on 127.0.0.1:" + std::to_string(ponte->porta()));
        for (int inicio = 1; inicio <= 2; ++inicio) {
            shots = inicio == 1 ? opt.shots : (std::filesystem::path(opt.shots) / std::to_string(inicio)).string();
            shot = 0;
            if (inicio > 1) {
                // As a person closing the game and starting the application again.
                app->descarregaJogo();
                if (auto p = app->parent()) p->removeChild(app->self<launcher::LauncherAndroid>());
                proprio = launcher::LauncherAndroid::cria(host.stage());
                app = proprio.get();
            }
            const auto antes = Contadores::le();
            say(std::string("start ") + std::to_string(inicio) + (inicio == 1 ? " (cold)" : " (warm)"));
            if (int code = start(inicio); code != 0) return code;
            const auto depois = Contadores::le();
            if (depois.presente) {
                say("disk cache start " + std::to_string(inicio) +
                    ": acertos=" + std::to_string(depois.acertos - antes.acertos) +
                    " revalidados=" + std::to_string(depois.revalidados - antes.revalidados) +
                    " baixados=" + std::to_string(depois.baixados - antes.baixados) +
                    " semRede404=" + std::to_string(depois.semRede404 - antes.semRede404));
            } else {
                say("disk cache start " + std::to_string(inicio) +
                    ": acertos=0 revalidados=0 baixados=0 semRede404=0 (disk cache off: no TavCacheDisco)");
            }
        }
        if (int code = reconecta(); code != 0) return code;
        say("done: two starts, each up to the game client's first scene");
        return 0;
    }

    // After the last start: the connection button's "Reconectar" reconnects
    // in place (no restart headless), and the shell runs again in a new code
    // domain to the game client's first scene.
    int reconecta() {
        auto b = app->botao();
        if (!b) return fail("reconnect", "no connection button in the game");
        auto antigo = app->jogo();
        tapOn(*b->icone());
        auto reconectar = b->botaoReconectar();
        if (!b->painel() || !reconectar) return fail("reconnect", "tapping the connection button opened no panel");
        tapOn(*reconectar);
        host.runUntil([&] { return app->reconexoes() >= 1 && app->tela(); }, 5000, 30000);
        if (app->reconexoes() != 1 || !app->tela())
            return fail("reconnect", "tapping \"Reconectar\" did not bring the login screen back (" +
                                         std::to_string(app->reconexoes()) + " reconnections, " +
                                         (app->tela() ? "a" : "no") + " login screen)");
        picture("reconnecting");
        say("tapped \"Reconectar\": reconnecting in place");

        bool painel = false;
        host.runUntil(
            [&] {
            auto t = app->tela();
            painel = painel || (t && t->aviso());
            return (app->jogoIniciado() && app->jogo() != antigo) || (t && !t->ocupado());
            },
            400000, 60000);
        if (!app->jogoIniciado() || app->jogo() == antigo) {
            auto msg = app->tela() ? app->tela()->textoMensagem() : std::string("(no screen)");
            return fail("reconnect", "the sign-in did not start the shell again; the launcher shows: " + msg);
        }
        // The preload signature did not change: nothing to preload.
        if (painel) return fail("reconnect", "a panel covered the login screen while reconnecting");
        say("signed in again; the shell initialised in a new code domain");

        loading = nullptr;
        launcher::tentaPasso("finding the shell's class", [&] {
            auto domain = app->jogo()->contentLoaderInfo()->applicationDomain();
            if (domain && domain->hasDefinition("Loading")) loading = domain->getDefinition("Loading");
        });
        if (!loading) return fail("reconnect", "the new shell's class Loading is not in its code domain");
        if (!host.runUntil([&] { return terminou() || cena() == "SPACE_SCENE"; }, 900000, 60000) || terminou())
            return parou("shell-again",
                         "the game client did not reach \"SPACE_SCENE\" again (scene \"" + cena() + "\")");
        host.runUntil([] { return launcher::TavBaixa::buscasEmCurso() == 0; }, 60000, 30000);
        deixa(1000);
        picture("shell-again");
        say("game client running again after the in-place reconnect");
        return 0;
    }

    int start(int inicio) {
        host.step(2);
        auto tela = app->tela();
        if (!tela) return fail("login screen", "no login screen after start-up");
        // The bare screen, once its pictures are in. The silent update check
        // answers in the first frames, often with them: a notice it brought
        // is left out of this one picture (the screen under it is as it was
        // before the notice came) and has a picture of its own below.
        auto pintada = [&] {
            return tela->fundo() && tela->fundo()->bitmapData() && tela->logo() && tela->logo()->bitmapData();
        };
        host.runUntil(pintada, 2000, 5000);
        say("login screen shown in \"" + tela->modo() + "\" mode");
        if (!tela->textoMensagem().empty()) say("the login screen says \"" + tela->textoMensagem() + "\"");
        if (!pintada()) say("the login screen's pictures did not arrive");
        if (auto aviso = tela->aviso(); aviso && aviso->visible()) {
            aviso->setVisible(false);
            picture("login");
            aviso->setVisible(true);
        } else {
            picture("login");
        }
        // A newer package offered: the notice covers the screen; a person
        // looks at it and puts the update off.
        host.runUntil([&] { return !app->verificandoAtualizacao(); }, 10000, 10000);
        if (auto aviso = app->atualizador()->aviso()) {
            host.step(1);
            picture("update-notice");
            if (aviso->obrigatoria()) return fail("update notice", "a mandatory update blocks the sign-in");
            tapOn(*aviso->segundo());
            if (app->atualizador()->aberto()) return fail("update notice", "\"Agora não\" did not close it");
            say("update notice shown; tapped \"Agora não\"");
        }

        std::string antes;
        // A storage that takes no writes kept nothing of the first start:
        // the account is typed again, as a person would.
        const bool semGravacao = !launcher::Armazem::gravavel();
        if (inicio > 1 && semGravacao && tela->modo() == "novo")
            say("nothing was saved (the storage takes no writes): typing the account again");
        if (inicio == 1 || (semGravacao && tela->modo() == "novo")) {
            if (tela->modo() != "novo")
                return fail("login screen", "expected the sign-in form on a fresh storage, got " + tela->modo());
            if (int code = typeAccount(*tela); code != 0) return code;
            if (tela->login() != opt.login) return fail("typing", "the login field holds \"" + tela->login() + "\"");
            say("typed the account \"" + opt.login + "\" and its password");
            picture("typed");

            // The tap itself runs a frame, and a quick portal may already have
            // answered in it: the outcome is judged below, not the busy state.
            antes = tela->textoMensagem();
            tapOn(*tela->botaoEnviar());
            say("tapped ENTRAR");
        } else {
            // The first start saved the account: the list shows it.
            auto lista = tela->listaContas();
            if (tela->modo() != "lista" || !lista || lista->cartoes().empty())
                return fail("login screen", "expected the saved account, got the \"" + tela->modo() + "\" screen");
            antes = tela->textoMensagem();
            tapOn(*lista->cartoes().front());
            say("tapped the saved account");
        }
        if (!app->jogoIniciado() && app->tela() == tela && !tela->ocupado() && tela->textoMensagem() == antes)
            return fail("ENTRAR", "the screen did not start signing in");
        if (int code = precarga(); code != 0) return code;

        bool ok = host.runUntil([&] { return app->jogoIniciado() || (app->tela() && !app->tela()->ocupado()); }, 120000,
                                60000);
        if (!app->jogoIniciado()) {
            auto msg = app->tela() ? app->tela()->textoMensagem() : std::string("(no screen)");
            if (!app->ultimoErroJogo().empty()) msg += " (shell: " + launcher::cortaTexto(app->ultimoErroJogo()) + ")";
            return fail("sign-in",
                        ok ? "the launcher shows: " + msg : "no outcome in time; the launcher shows: " + msg);
        }
        say("signed in; the shell movie initialised in its own code domain");
        host.step(2);
        if (app->tela()) return fail("game start", "the login screen is still there");
        if (!app->botao()) return fail("game start", "no connection button");
        return pelaShell(inicio);
    }

    // Between the sign-in and the shell: the preload panel when the portal's
    // list changed since the last complete preload, pictured while it
    // downloads and at its end; nothing when the signature is kept.
    int precarga(bool fotos = true) {
        bool ativo = false;
        launcher::tentaPasso("asking whether the disk cache is on", [&] {
            auto cache = ApplicationDomain::current()->findDefinition("TavCacheDisco");
            ativo = cache && cache->getStatic("ativo").toBoolean();
        });
        if (!ativo) {
            say("preload skipped (disk cache off)");
            return 0;
        }
        std::shared_ptr<launcher::PainelPrecarga> painel;
        auto naTela = [&] {
            auto p = app->painelPrecarga();
            return p && app->tela() && app->tela()->aviso() == p ? p : nullptr;
        };
        host.runUntil(
            [&] {
            painel = naTela();
            return painel || app->jogo() || app->jogoIniciado() || (app->tela() && !app->tela()->ocupado());
            },
            60000, 60000);
        if (!painel) return 0;
        // At once: on a quick portal the files are in before the first tick.
        if (fotos) picture("preload");
        if (!host.runUntil([&] { return painel->estaConcluido() || app->jogo(); }, 600000, 120000))
            return fail("preload", "the downloads did not end");
        if (!painel->estaConcluido()) return 0;
        host.step(1);
        if (fotos) picture("preload-done");
        auto baixador = app->precargaAtual();
        say("preload: " + std::to_string(baixador ? baixador->feitos() : 0) + " files, " +
            std::to_string(baixador ? baixador->falhas() : 0) + " failed");
        return 0;
    }

    // The shell's progress, read by name in its code domain.
    ClassRef loading;
    std::optional<road::PonteTeste> ponte; // the test bridge, when on
    std::string etapa() {
        std::string e;
        launcher::tentaPasso("asking the shell its step", [&] { e = loading->callStatic("etapa").toString(); });
        return e;
    }
    std::string mensagem() {
        std::string m;
        launcher::tentaPasso("asking the shell its message", [&] { m = loading->callStatic("mensagem").toString(); });
        return m;
    }
    // Where a step stands in the shell's start order (-1: ended or unknown).
    static int ordem(const std::string& etapa) {
        static const char* const passos[] = {"created",    "start",  "config",    "picker",      "selectlist",
                                             "login",      "queue",  "checklist", "mainloading", "background",
                                             "small-exit", "launch", "client"};
        for (int i = 0; i < static_cast<int>(std::size(passos)); ++i)
            if (etapa == passos[i]) return i;
        return -1;
    }
    bool terminou() {
        const auto e = etapa();
        return e == "failed";
    }
    int parou(const std::string& passo, const std::string& porque) {
        return fail(passo, porque + "; the shell is at \"" + etapa() + "\" with the centre message \"" +
                               launcher::cortaTexto(mensagem()) + "\"");
    }
    // Lets the frames run so that pictures and tweens settle.
    // Holds the accelerated clock still while it lives: time then moves only
    // when the road moves it.
    struct RelogioParado {
        VirtualClock* relogio = dynamic_cast<VirtualClock*>(&Runtime::instance().clock());
        bool seguia = relogio && relogio->followsRealTime();
        RelogioParado() {
            if (relogio) relogio->setFollowRealTime(false);
        }
        ~RelogioParado() {
            if (relogio) relogio->setFollowRealTime(seguia);
        }
        RelogioParado(const RelogioParado&) = delete;
        RelogioParado& operator=(const RelogioParado&) = delete;
    };

    void deixa(double ms) {
        host.runUntil([] { return false; }, ms, 5000);
    }

    // Gives an empty string as long as the game, its domain, the manager class or its instance is
    // missing, so it can be polled from the start of loading: comparing with "SPACE_SCENE" is then
    // just false.
    std::string cena() {
        std::string tipo;
        launcher::tentaPasso("reading the game's scene", [&] {
            auto domain = app->jogo() ? app->jogo()->contentLoaderInfo()->applicationDomain() : nullptr;
            auto manager = domain ? domain->findDefinition("brevan.scene.SceneManager") : nullptr;
            auto inst = manager ? manager->getStatic("instance").toObject() : nullptr;
            if (inst) tipo = getMember(inst, "currentType").toString();
        });
        return tipo;
    }

    // The language picker's button of a language: a sprite named by its code.
    static DisplayObjectRef botao(const DisplayObjectRef& obj, const std::string& nome) {
        if (!obj || !obj->visible()) return nullptr;
        // Both the button mode and the name must match, since other objects may carry the same
        // short name.
        if (auto s = std::dynamic_pointer_cast<Sprite>(obj); s && s->buttonMode() && s->name() == nome) return obj;
        if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(obj))
            for (int i = 0; i < c->numChildren(); ++i)
                if (auto b = botao(c->getChildAt(i), nome)) return b;
        return nullptr;
    }

    // The shell's own road: the language, the login queue, the small and the
    // main loading screen, then the game client's first scene.
    int pelaShell(int inicio) {
        launcher::tentaPasso("finding the shell's class", [&] {
            auto domain = app->jogo() ? app->jogo()->contentLoaderInfo()->applicationDomain() : nullptr;
            if (domain && domain->hasDefinition("Loading")) loading = domain->getDefinition("Loading");
        });
        if (!loading) return fail("shell", "the shell's class Loading is not in its code domain");

        // A fresh storage asks for the language; a later start has it saved.
        DisplayObjectRef ingles;
        host.runUntil(
            [&] {
            ingles = botao(host.stage(), "en");
            return ingles || terminou() || ordem(etapa()) > ordem("picker");
            },
            120000, 60000);
        if (ingles) {
            deixa(1500);
            picture("language-picker");
            tapOn(*ingles);
            if (!host.runUntil([&] { return etapa() != "picker"; }, 10000, 10000))
                return parou("language-picker", "tapping \"English\" did not close the picker");
            say("tapped \"English\" in the language picker");
        } else if (inicio == 1 || terminou() || ordem(etapa()) < 0) {
            return parou("language-picker", "no language picker on a fresh storage");
        }

        host.runUntil([&] { return etapa() == "queue" || terminou() || ordem(etapa()) > ordem("queue"); }, 120000,
                      60000);
        if (etapa() == "queue") {
            deixa(500);
            picture("login-queue");
            say("waiting in the login queue");
        }
        if (!host.runUntil([&] { return terminou() || ordem(etapa()) >= ordem("checklist"); }, 900000, 60000) ||
            terminou())
            return parou("login-queue", "the login did not go through");

        deixa(300);
        picture("small-loading");
        if (!host.runUntil([&] { return terminou() || ordem(etapa()) >= ordem("launch"); }, 300000, 60000) ||
            terminou())
            return parou("small-loading", "the shell did not reach the main loading screen");

        // The main screen shows while the game client loads its start-up files.
        // A few frames let its pictures arrive; the client may be quicker.
        host.runUntil([&] { return terminou() || cena() == "SPACE_SCENE"; }, 300, 5000);
        picture("main-loading");
        if (inicio == 1 && ponte)
            if (int code = miniJogo(); code != 0) return code;
        if (!host.runUntil([&] { return terminou() || cena() == "SPACE_SCENE"; }, 600000, 60000) || terminou())
            return parou("main-loading", "the game client did not reach \"SPACE_SCENE\" (scene \"" + cena() + "\")");
        if (ponte && (!Mouse::visible() || Mouse::cursor() != "auto"))
            return fail("main-loading", "the system pointer did not come back when the main loading screen closed");
        // Background revalidations and stores finish before the next start.
        host.runUntil([] { return launcher::TavBaixa::buscasEmCurso() == 0; }, 60000, 30000);
        deixa(1000);
        picture("in-game");
        if (inicio == 1 && ponte)
            if (int code = bolsa(); code != 0) return code;
        say("game client running");
        if (inicio == 1) {
            if (int code = janelasDeAjuda(); code != 0) return code;
            if (int code = batalha(); code != 0) return code;
            if (int code = toquesNaBatalha(); code != 0) return code;
        }
        if (int code = segundoPlano(); code != 0) return code;
        return 0;
    }

    // ---- through the test bridge

    std::vector<road::PonteTeste::Linha> arvore(const std::string& filtro, const std::string& modo, std::string* erro) {
        auto r = ponte->pede(host, "tavTree", {"0", filtro, modo}, erro);
        if (!r) return {};
        return road::PonteTeste::linhas(*r);
    }

    // The waiting mini-game, while the main loading screen waits: the
    // creatures the bridge lists, pressed at their centres until one is
    // struck and the score reads 100.
    int miniJogo() {
        std::string erro;
        // The score is a glowing label, so the filter proxies stand in for it
        // (the label itself at alpha 0.004, which the bridge's tree skips as
        // unseen): it is read from the stage.
        auto pontos = [&]() -> std::string {
            for (auto& o : todos())
                if (auto t = std::dynamic_pointer_cast<TextField>(o); t && t->text().rfind("Score  ", 0) == 0)
                    return t->text();
            return {};
        };
        for (int tentativa = 0; tentativa < 400; ++tentativa) {
            if (cena() == "SPACE_SCENE" || terminou())
                return fail("mini-game", "the main loading screen closed before a creature was struck");
            const auto criaturas = arvore("critter", "tudo", &erro);
            if (!erro.empty()) return fail("mini-game", "the test bridge answered " + erro);
            for (const auto& c : criaturas) {
                // A creature standing up, at its full height (its picture is
                // 130 high): struck then, it shows at full strength.
                if (c.classe != "Critter" || c.largura < 10 || c.altura < 128) continue;
                const double x = c.x + c.largura / 2, y = c.y + c.altura / 2;
                // One press strikes every creature under it: a centre that
                // another creature covers too would score twice.
                bool coberto = false;
                for (const auto& outra : criaturas)
                    coberto |= &outra != &c && outra.classe == "Critter" && x >= outra.x &&
                               x <= outra.x + outra.largura && y >= outra.y && y <= outra.y + outra.altura;
                if (coberto) continue;
                host.moveTo(x, y);
                host.step(1);
                host.press(x, y);
                host.step(1);
                const std::string texto = pontos();
                // Usually 100; a creature rising unseen at the same point
                // (not yet listed, or still transparent) is struck by the
                // same press.
                const bool marcou = texto.size() > 9 && texto.rfind("Score  ", 0) == 0 &&
                                    texto.compare(texto.size() - 2, 2, "00") == 0 &&
                                    texto.find_first_not_of("0123456789", 7) == std::string::npos && texto[7] != '0';
                if (marcou) {
                    // The struck creature shows whole for 8 frames: 5 let the
                    // filter proxies' every-third-frame check draw the new
                    // score, and the picture is taken before it fades.
                    host.step(5);
                    picture("mini-game", true);
                    host.release(x, y);
                    host.step(1);
                    say("mini-game scored " + texto.substr(7));
                    return 0;
                }
                host.release(x, y);
                if (!texto.empty() && texto != "Score  0")
                    return fail("mini-game", "the score reads \"" + texto + "\"");
                break;
            }
            host.step(2);
        }
        return fail("mini-game", "no creature was struck");
    }

    // The bag at "SPACE_SCENE": selling on, the sellable item tapped (the
    // shell's sell-click fix sells it), then the jewelled one (the client's
    // refusal shows).
    int bolsa() {
        std::string erro;
        auto cenaPelaPonte = ponte->pede(host, "tavGet", {"cena"}, &erro);
        if (!cenaPelaPonte || *cenaPelaPonte != "SPACE_SCENE")
            return fail("bag", "the test bridge gives the scene \"" + cenaPelaPonte.value_or(erro) + "\"");
        auto nome = ponte->pede(host, "tavGet", {"jogador.nome"}, &erro);
        if (!nome || *nome != opt.login)
            return fail("bag", "the test bridge gives the player \"" + nome.value_or(erro) + "\"");
        auto toca = [&](const std::string& fim) {
            for (const auto& l : arvore(fim, "", &erro)) {
                if (l.caminho.size() < fim.size() + 1 ||
                    l.caminho.compare(l.caminho.size() - fim.size() - 1, std::string::npos, "/" + fim) != 0)
                    continue;
                host.tap(l.x + l.largura / 2, l.y + l.altura / 2);
                host.step(2);
                return true;
            }
            return false;
        };
        auto mostra = [&](const std::string& texto) { return !arvore(texto, "", &erro).empty(); };
        if (!toca("bolsa")) return fail("bag", "the scene has no \"bolsa\" button");
        if (!toca("vender")) return fail("bag", "the scene has no \"vender\" button");
        if (!toca("cell0")) return fail("bag", "the bag shows no first cell");
        if (!mostra("ouro 15")) return fail("bag", "the sellable item was not sold (no \"ouro 15\")");
        deixa(300);
        picture("bag-sold");
        if (!toca("cell2")) return fail("bag", "the bag shows no third cell");
        if (!mostra("joias")) return fail("bag", "the jewelled item showed no refusal");
        if (!mostra("ouro 15")) return fail("bag", "the jewelled item changed the gold");
        deixa(300);
        picture("bag-refused");
        // Selling off again: the battle's bag takes its clicks as the game's.
        if (!toca("vender")) return fail("bag", "the scene has no \"vender\" button");
        if (!mostra("Bolsa · ouro 15")) return fail("bag", "tapping \"vender\" again did not end selling");
        say("sold one item through the sell-click fix");
        return 0;
    }

    // Every display object below `obj` (itself first), in the tree's order.
    static void todos(const DisplayObjectRef& obj, std::vector<DisplayObjectRef>& out) {
        if (!obj) return;
        out.push_back(obj);
        if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(obj))
            for (int i = 0; i < c->numChildren(); ++i) todos(c->getChildAt(i), out);
    }
    std::vector<DisplayObjectRef> todos() {
        std::vector<DisplayObjectRef> out;
        todos(host.stage(), out);
        return out;
    }

    // A button of the game's scene by the text on it.
    DisplayObjectRef botaoComTexto(const std::string& texto) {
        for (auto& o : todos()) {
            auto s = std::dynamic_pointer_cast<Sprite>(o);
            if (!s || !s->buttonMode() || !s->visible()) continue;
            for (int i = 0; i < s->numChildren(); ++i)
                if (auto t = std::dynamic_pointer_cast<TextField>(s->getChildAt(i)); t && t->text() == texto) return s;
        }
        return nullptr;
    }

    // The battle's "estado" field: its last reaction.
    std::string estado() {
        for (auto& o : todos())
            if (auto t = std::dynamic_pointer_cast<TextField>(o); t && t->name() == "estado") return t->text();
        return "";
    }

    // The first object of the class that shows (it and every parent
    // visible): a hidden scene keeps its own objects of the same classes.
    DisplayObjectRef daClasse(const std::string& classe) {
        auto mostra = [](const DisplayObjectRef& o) {
            for (auto p = o; p; p = p->parent())
                if (!p->visible()) return false;
            return true;
        };
        for (auto& o : todos())
            if (o->qualifiedClassName() == classe && mostra(o)) return o;
        return nullptr;
    }

    void centroDe(const DisplayObject& obj, double& x, double& y) {
        auto b = obj.getBounds(*host.stage());
        x = b.x + b.width / 2;
        y = b.y + b.height / 2;
    }

    // A finger stroke through the points, a frame between two moves, as a
    // person's finger moves; `meio` runs when the stroke reaches that point.
    void desliza(const std::vector<Point>& pontos, std::size_t meio = 0, const std::function<void()>& noMeio = {}) {
        host.moveTo(pontos.front().x, pontos.front().y);
        host.press(pontos.front().x, pontos.front().y);
        host.step(1);
        for (std::size_t i = 1; i < pontos.size(); ++i) {
            host.moveTo(pontos[i].x, pontos[i].y);
            host.step(1);
            if (noMeio && i == meio) noMeio();
        }
        host.release(pontos.back().x, pontos.back().y);
        host.step(1);
    }

    // The touch adapters in the battle: the skill ripple, a tap through a buff
    // icon, the quick-time challenge answered by swipes and the bag's cell
    // Ctrl-clicked by a held finger. They need the battle scene.
    int toquesNaBatalha() {
        if (cena() != "BATTLE_SCENE")
            return fail("battle", "the touch steps need the battle scene (scene \"" + cena() + "\")");
        // Skills 1 and 3, pressed 100 ms apart: both rings at once.
        std::vector<DisplayObjectRef> skills;
        for (auto& o : todos())
            if (o->qualifiedClassName() == "battle.view.ui::BattleSkillItemII") skills.push_back(o);
        if (skills.size() < 3) return fail("skill-ripple", "the battle shows fewer than three skill buttons");
        double x = 0, y = 0;
        {
            // The clock held: 100 ms apart in the game's time, whatever a
            // loaded machine takes over the frames.
            RelogioParado parado;
            centroDe(*skills[0], x, y);
            host.tap(x, y);
            Runtime::instance().advance(100);
            host.step(1);
            centroDe(*skills[2], x, y);
            host.tap(x, y);
            host.step(3);
            if (launcher::ToqueSkill::ondas().size() != 2)
                return fail("skill-ripple", "two presses 100 ms apart did not ring together");
            picture("skill-ripple");
        }
        say("skills 1 and 3 pressed 100 ms apart: two rings");

        // A buff icon lets the tap through to the marker beneath.
        DisplayObjectRef icone;
        for (auto& o : todos()) {
            auto bmp = std::dynamic_pointer_cast<Bitmap>(o);
            auto caixa = bmp ? bmp->parent() : nullptr;
            auto camada = caixa ? caixa->parent() : nullptr;
            if (!bmp || !bmp->bitmapData() || bmp->bitmapData()->width() != 50 || bmp->bitmapData()->height() != 50 ||
                caixa->qualifiedClassName() != "flash.display::Sprite" || !camada ||
                camada->qualifiedClassName().find("SpriteLayer") == std::string::npos)
                continue;
            icone = bmp;
            break;
        }
        if (!icone) return fail("buff-icon", "the battle shows no 50 x 50 buff icon on a layer");
        if (icone->parent()->mouseEnabled())
            return fail("buff-icon", "the buff icon's container still takes the pointer");
        const std::string antes = estado();
        centroDe(*icone, x, y);
        host.tap(x, y);
        host.step(1);
        if (estado() == antes) return fail("buff-icon", "the tap on a buff icon reached nothing beneath");
        say("a tap on a buff icon reached the marker: \"" + estado() + "\"");

        // The quick-time challenge, answered by swipes.
        auto desafio = botaoComTexto("Desafio");
        if (!desafio) return fail("qte", "the battle has no \"Desafio\" button");
        tapOn(*desafio);
        DisplayObjectRef painel;
        if (!host.runUntil([&] { return (painel = launcher::QteToque::painel()) != nullptr; }, 5000, 5000))
            return fail("qte", "\"Desafio\" showed no quick-time panel");
        host.step(26);
        picture("qte");
        std::vector<int> teclas;
        auto ouve =
            listener<KeyboardEvent>([&teclas](KeyboardEvent& e) { teclas.push_back(static_cast<int>(e.keyCode)); });
        host.stage()->addEventListener(KeyboardEvent::KEY_DOWN, ouve);
        centroDe(*painel, x, y);
        // Left first: the panel asks for up, so it is wrong (a red trail).
        desliza({{x + 40, y}, {x + 10, y}, {x - 20, y}, {x - 50, y}});
        deixa(500);
        // Then one stroke that turns: up, right, down, left; the picture while
        // it runs down.
        desliza({{x - 40, y + 40},
                 {x - 40, y + 10},
                 {x - 40, y - 25},
                 {x - 5, y - 25},
                 {x + 35, y - 25},
                 {x + 35, y + 5},
                 {x + 35, y + 40},
                 {x, y + 40},
                 {x - 40, y + 40}},
                6, [&] { picture("qte-trail", true); });
        host.stage()->removeEventListener(KeyboardEvent::KEY_DOWN, ouve);
        std::string lista;
        for (int t : teclas) lista += (lista.empty() ? "" : " ") + std::to_string(t);
        auto painelObj = std::dynamic_pointer_cast<DisplayObject>(painel);
        if (teclas != std::vector<int>{37, 38, 39, 40, 37} || painelObj->filterList().empty())
            return fail("qte", "the swipes gave the keys " + lista + " and left the panel unfinished");
        say("quick-time keys " + lista + ", panel finished");

        // The bag: a cell held 700 ms shows the Ctrl badge; its release Ctrl-clicks.
        auto mochila = botaoComTexto("Mochila");
        if (!mochila) return fail("bag", "the battle has no \"Mochila\" button");
        tapOn(*mochila);
        DisplayObjectRef celula;
        if (!host.runUntil([&] { return (celula = daClasse("bag.view::BagCell")) != nullptr; }, 5000, 5000))
            return fail("bag", "\"Mochila\" showed no bag");
        host.step(26);
        centroDe(*celula, x, y);
        {
            // Held 700 ms of the game's time, the pictures' frames taking none.
            RelogioParado parado;
            host.moveTo(x, y);
            host.press(x, y);
            for (int i = 0; i < 7; ++i) {
                Runtime::instance().advance(100);
                host.step(1);
            }
            auto selo = launcher::CtrlToque::selo();
            if (!selo || !selo->visible()) return fail("ctrl-badge", "a cell held 700 ms showed no Ctrl badge");
            picture("ctrl-badge");
            host.release(x, y);
            host.step(26);
        }
        if (estado() != "Ctrl+clique: Poção de vida")
            return fail("ctrl-click", "the held cell's release was no Ctrl-click (\"" + estado() + "\")");
        picture("ctrl-click");
        say("a cell held 700 ms: " + estado());
        return 0;
    }

    // The frame of the help module on the stage whose class is `classe`
    // (visible or not), else none.
    static DisplayObjectRef janela(const DisplayObjectRef& obj, const std::string& classe) {
        if (!obj) return nullptr;
        if (obj->qualifiedClassName() == classe) return obj;
        if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(obj))
            for (int i = 0; i < c->numChildren(); ++i)
                if (auto j = janela(c->getChildAt(i), classe)) return j;
        return nullptr;
    }

    // The game's help and notice frames, as a person opens them from the
    // scene: notices, then help (the notices close), the help minimised and
    // shown again, then closed.
    int janelasDeAjuda() {
        static const std::string avisos = "notice::NoticeFrameView", ajuda = "doctor::DoctorFrameView";
        auto botaoAvisos = botao(host.stage(), "notices"), botaoAjuda = botao(host.stage(), "help");
        if (!botaoAvisos || !botaoAjuda) return fail("help frames", "the game's scene has no help and notices buttons");
        tapOn(*botaoAvisos);
        if (!host.runUntil([&] { return janela(host.stage(), avisos) != nullptr; }, 30000, 30000))
            return fail("notices", "tapping \"Notices\" opened no notice frame");
        deixa(800);
        picture("notices");
        tapOn(*botaoAjuda);
        DisplayObjectRef frame;
        // The assignment inside the condition keeps the frame that was found; the checks below
        // need this very object.
        if (!host.runUntil([&] { return (frame = janela(host.stage(), ajuda)) != nullptr; }, 30000, 30000))
            return fail("help", "tapping \"Help\" opened no help frame");
        if (janela(host.stage(), avisos)) return fail("help", "the notice frame stayed open beside the help frame");
        deixa(800);
        picture("help");
        // Searched within the help frame, so that a "min" button elsewhere on the stage cannot be
        // taken for it.
        auto minimiza = botao(frame, "min");
        if (!minimiza) return fail("help", "the help frame has no minimise button");
        tapOn(*minimiza);
        // Minimised means hidden but not removed; frame stays valid because it holds a reference
        // of its own.
        if (frame->visible()) return fail("help", "\"min\" left the help frame on screen");
        tapOn(*botaoAjuda);
        // The same object must come back: a second frame built by the tap would fail here, even if
        // it looked alike.
        if (janela(host.stage(), ajuda) != frame || !frame->visible())
            return fail("help", "tapping \"Help\" again did not show the minimised frame");
        auto fecha = botao(frame, "close");
        if (!fecha) return fail("help", "the help frame has no close button");
        tapOn(*fecha);
        // Closed, unlike minimised, means gone from the stage, so the search must find nothing,
        // hidden or not.
        if (janela(host.stage(), ajuda)) return fail("help", "closing left the help frame on the stage");
        say("opened the notices, then the help (the notices closed), minimised it, showed it again and closed it");
        return 0;
    }

    // The battle, opened from the scene's "Batalha" button: its glows,
    // shadows, tint and the orb's cut drawn by the filter proxies.
    int batalha() {
        auto botaoBatalha = botao(host.stage(), "battle");
        if (!botaoBatalha) return fail("battle", "the game's scene has no \"Batalha\" button");
        tapOn(*botaoBatalha);
        if (!host.runUntil([&] { return cena() == "BATTLE_SCENE"; }, 10000, 10000))
            return fail("battle", "tapping \"Batalha\" did not open the battle (scene \"" + cena() + "\")");
        say("tapped \"Batalha\"");
        deixa(500);
        picture("battle");
        say("filter proxies: mode " + launcher::CompatGpu::modo() + ", " +
            std::to_string(launcher::CompatGpu::itens()) + " items, " +
            std::to_string(launcher::CompatGpu::recusados()) + " refused, " +
            std::to_string(launcher::CompatGpu::desenhos()) + " drawings");
        char custo[128];
        std::snprintf(custo, sizeof custo, "filter proxies' cost so far: %.0f ms over %d frames (%.2f ms a frame)",
                      launcher::CompatGpu::msAcum(), launcher::CompatGpu::quadrosAcum(),
                      launcher::CompatGpu::msAcum() / std::max(1, launcher::CompatGpu::quadrosAcum()));
        say(custo);
        return 0;
    }

    // ---- the new-account run

    // Every display object below obj (obj included) whose class has that
    // qualified name ("register.RoleItem").
    static void daClasse(const DisplayObjectRef& obj, const std::string& classe, std::vector<DisplayObjectRef>& out) {
        if (!obj) return;
        if (obj->qualifiedClassName() == toReportedName(classe)) out.push_back(obj);
        if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(obj))
            for (int i = 0; i < c->numChildren(); ++i) daClasse(c->getChildAt(i), classe, out);
    }
    DisplayObjectRef primeiro(const DisplayObjectRef& raiz, const std::string& classe) {
        std::vector<DisplayObjectRef> todos;
        daClasse(raiz, classe, todos);
        return todos.empty() ? nullptr : todos.front();
    }
    DisplayObjectRef painelDoNome() { return primeiro(host.stage(), "register.InputNameView"); }
    std::shared_ptr<TextField> campoDoNome() {
        std::shared_ptr<TextField> campo;
        launcher::tentaPasso("reading the name field", [&] {
            if (auto painel = painelDoNome()) campo = getMember(painel, "inputTxt").as<TextField>();
        });
        return campo;
    }
    // The name panel's alert line: its text display that is not the field.
    std::string alerta() {
        std::vector<DisplayObjectRef> textos;
        daClasse(painelDoNome(), "com.quillsen.ui.text.FilterFrameText", textos);
        auto campo = campoDoNome();
        for (auto& t : textos)
            if (auto f = std::dynamic_pointer_cast<TextField>(t); f && f != campo) return f->text();
        return {};
    }
    void apagaNome() {
        if (auto campo = campoDoNome())
            for (std::size_t i = campo->text().size() + 1; i-- > 0;) host.key(8);
        host.step(1);
    }
    std::string digitaNome(const std::string& nome, bool enter) {
        apagaNome();
        host.type(nome);
        if (enter) host.key(13);
        host.step(1);
        auto campo = campoDoNome();
        return campo ? campo->text() : std::string();
    }

    // Types the account into the sign-in form's two fields, as a person does;
    // 0, or the failure's exit code when the form lacks a field or its button.
    int typeAccount(launcher::TelaLogin& tela) {
        auto campoLogin = tela.campoLogin();
        auto campoSenha = tela.campoSenha();
        if (!campoLogin || !campoSenha || !tela.botaoEnviar()) return fail("login screen", "fields or button missing");
        tapOn(*campoLogin);
        host.type(opt.login);
        tapOn(*campoSenha);
        host.type(opt.senha);
        host.step(1);
        return 0;
    }

    // Signs in as a person does on a fresh storage, without pictures of the
    // screens the first run already shows.
    int entraSemFotos() {
        host.step(2);
        auto tela = app->tela();
        if (!tela) return fail("login screen", "no login screen after start-up");
        host.runUntil([] { return false; }, 300, 2000);
        host.runUntil([&] { return !app->verificandoAtualizacao(); }, 10000, 10000);
        if (auto aviso = app->atualizador()->aviso()) {
            if (aviso->obrigatoria()) return fail("update notice", "a mandatory update blocks the sign-in");
            tapOn(*aviso->segundo());
        }
        if (int code = typeAccount(*tela); code != 0) return code;
        tapOn(*tela->botaoEnviar());
        say("typed the account \"" + opt.login + "\" and tapped ENTRAR");
        if (int code = precarga(false); code != 0) return code;
        host.runUntil([&] { return app->jogoIniciado() || (app->tela() && !app->tela()->ocupado()); }, 900000, 120000);
        if (!app->jogoIniciado()) {
            auto msg = app->tela() ? app->tela()->textoMensagem() : std::string("(no screen)");
            return fail("sign-in", "the launcher shows: " + msg);
        }
        launcher::tentaPasso("finding the shell's class", [&] {
            auto domain = app->jogo() ? app->jogo()->contentLoaderInfo()->applicationDomain() : nullptr;
            if (domain && domain->hasDefinition("Loading")) loading = domain->getDefinition("Loading");
        });
        if (!loading) return fail("shell", "the shell's class Loading is not in its code domain");
        return 0;
    }

    // An account without a character: the language, the creation screen's
    // role and name (with the refusals a person meets), the creation panel
    // and the game client's first scene.
    int novaConta() {
        say("new-account run as \"" + opt.login + "\"");
        if (int code = entraSemFotos(); code != 0) return code;
        DisplayObjectRef portugues;
        host.runUntil(
            [&] {
            portugues = botao(host.stage(), "zh_cn");
            return portugues || terminou() || ordem(etapa()) > ordem("picker");
            },
            120000, 60000);
        if (!portugues) return parou("language-picker", "no \"Português\" in the language picker on a fresh storage");
        tapOn(*portugues);
        say("tapped \"Português\" in the language picker");
        if (!host.runUntil([&] { return terminou() || etapa() == "creation"; }, 900000, 120000) || terminou())
            return parou("creation", "the creation screen did not show");
        if (!primeiro(host.stage(), "register.MainFigureView"))
            return parou("creation", "no register.MainFigureView on the stage");
        deixa(1500);
        picture("creation-choice");
        say("creation screen shown with its default role");

        DisplayObjectRef papel3;
        std::vector<DisplayObjectRef> papeis;
        daClasse(host.stage(), "register.RoleItem", papeis);
        for (auto& p : papeis) {
            launcher::tentaPasso("reading a role's index", [&] {
                if (getMember(p, "index").toInt32() == 3) papel3 = p;
            });
        }
        if (!papel3)
            return parou("creation-portrait",
                         "no register.RoleItem of index 3 (of " + std::to_string(papeis.size()) + " tiles)");
        tapOn(*papel3);
        deixa(1200);
        // The portrait's transition is a clip, played frame by frame: its
        // twelve frames run out whatever the clock did meanwhile.
        host.step(15);
        picture("creation-portrait");
        say("tapped role 3");

        auto confirma = primeiro(primeiro(host.stage(), "register.ChooseView"), "com.quillsen.ui.controls.IconButton");
        if (!confirma) return parou("creation-name", "no confirm button in register.ChooseView");
        tapOn(*confirma);
        deixa(1500);
        auto campo = campoDoNome();
        if (!campo || !campo->stage() || !campo->visible())
            return parou("creation-name", "confirming did not bring in the name panel");
        picture("creation-name");
        say("confirmed the role: the name panel");

        digitaNome("abc", true);
        deixa(500);
        const std::string curto = alerta();
        if (curto.empty() || etapa() != "creation")
            return parou("creation-alert", "\"abc\" + Enter showed no alert (the name is too short)");
        picture("creation-alert");
        say("\"abc\" refused: " + curto);

        const std::string doze = digitaNome("Valentinaxyz", false);
        host.type("q");
        host.step(1);
        const std::string depois = campo->text();
        if (doze != "Valentinaxyz" || depois != doze)
            return parou("creation-name", "the name field holds \"" + depois + "\" after a 13th letter");
        say("name held at 12 bytes");

        digitaNome("meuadmin", true);
        deixa(500);
        const std::string proibido = alerta();
        if (proibido.empty() || proibido == curto || etapa() != "creation")
            return parou("creation-alert", "a name holding \"admin\" was not refused");
        say("a name holding \"admin\" refused: " + proibido);

        digitaNome(" Aurelia ", true);
        DisplayObjectRef painel;
        if (!host.runUntil(
                [&] {
            painel = primeiro(host.stage(), "asset.loading.MainLoadingAssetII");
            return painel || terminou() || etapa() == "client";
                },
                300000, 60000) ||
            terminou())
            return parou("creation-loading", "the character was not created (alert \"" + alerta() + "\")");
        // At once: a quick client is set up within moments, and the panel goes.
        if (painel) picture("creation-loading");
        say("character created: Aurelia");
        if (!host.runUntil([&] { return terminou() || cena() == "SPACE_SCENE"; }, 600000, 60000) || terminou())
            return parou("in-game", "the game client did not reach \"SPACE_SCENE\" (scene \"" + cena() + "\")");
        host.runUntil([] { return launcher::TavBaixa::buscasEmCurso() == 0; }, 60000, 30000);
        deixa(1000);
        picture("in-game");
        say("game client running");
        return 0;
    }

    // The application goes to the background and back, as when a person
    // switches apps: telemetry posts what it has measured.
    // Telemetry switched off by its support file ("desligada"): it measures
    // and posts nothing, so the road waits for no batch.
    static bool telemetriaDesligada() {
        std::optional<std::string> modo;
        launcher::tentaPasso("reading the telemetry switch", [&] {
            modo = launcher::Armazem::leInicioArmazenamento(launcher::TelemetriaApp::ARQUIVO_MODO,
                                                            launcher::TelemetriaApp::LIMITE_CHAVE);
        });
        if (!modo) return false;
        std::string texto;
        for (unsigned char c : *modo)
            if (!std::isspace(c)) texto += static_cast<char>(c);
        return texto == "desligada";
    }

    int segundoPlano() {
        const bool desligada = !launcher::TelemetriaApp::iniciada() && telemetriaDesligada();
        if (!launcher::TelemetriaApp::iniciada() && !desligada)
            return fail("telemetry", "telemetry did not start with the game");
        auto app = NativeApplication::nativeApplication();
        app->notifyDeactivated();
        deixa(1000);
        app->notifyActivated();
        say("the application went to the background and back");
        if (desligada) {
            say("telemetry off");
            return 0;
        }
        if (!host.runUntil(
                [] { return !launcher::TelemetriaApp::enviando() && launcher::TelemetriaApp::fila().empty(); }, 60000,
                30000))
            return fail("telemetry", launcher::TelemetriaApp::enviando()
                                         ? "the telemetry post did not end"
                                         : std::to_string(launcher::TelemetriaApp::fila().size()) +
                                               " telemetry batches were not delivered");
        say("telemetry batch delivered");
        return 0;
    }
};

} // namespace

bool newAccountRoadBuilt() { return AMBREL_NEW_ACCOUNT_ROAD != 0; }

int runRoad(Host& host, launcher::LauncherAndroid& app, const RoadOptions& options) {
    try {
        Road road{host, &app, options, options.shots, 0, nullptr, nullptr, std::nullopt};
        if (options.newAccount) {
            // Until the creation screen, its module and the server's creation
            // services are in, the run stays out of the road.
            if (!newAccountRoadBuilt()) {
                road.say("new-account run switched off (AMBREL_NEW_ACCOUNT_ROAD)");
                return 0;
            }
            return road.novaConta();
        }
        return road.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "road: FAILED: %s\n", launcher::cortaTexto(e.what()).c_str());
        return 1;
    }
}
