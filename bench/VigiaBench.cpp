// The drop watchdog's tick: `quedaNoJogo`'s test over a layer 0 of 500 text
// fields nine levels deep (none holding the drop text, so the whole layer is
// searched), reached by name in a shell's domain as the launcher reaches it,
// against a plain walk of the same tree that reads and searches every text
// field with no lookups and no depth limit.
#include "launcher/LauncherAndroid.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace ambrel;

namespace {

const std::string kQueda = "Você foi desconectado do servidor";

struct Camada {
    std::shared_ptr<ApplicationDomain> dominio = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    std::shared_ptr<Sprite> camada = std::make_shared<Sprite>();
    std::shared_ptr<Record> gerente = makeRecord();
    Value instancia{std::static_pointer_cast<Object>(gerente)};

    // 50 branches of eight containers, ten fields at the bottom of each: 500
    // fields nine levels below the layer.
    Camada() {
        for (int ramo = 0; ramo < 50; ++ramo) {
            std::shared_ptr<Sprite> pai = camada;
            for (int nivel = 1; nivel <= 8; ++nivel) {
                auto s = std::make_shared<Sprite>();
                pai->addChild(s);
                pai = s;
            }
            for (int i = 0; i < 10; ++i) {
                auto t = std::make_shared<TextField>();
                t->setText("Missão " + std::to_string(ramo * 10 + i) + ": entregue os cristais ao mercador de Brevan");
                pai->addChild(t);
            }
        }
        ClassBuilder<Object>("manager.LanguageMgr")
            .staticMethodRaw("GetTranslation", [](const Args&) { return Value(kQueda); })
            .registerIn(*dominio);
        gerente->set("getLayerByType", Value(Function::make([this](const Args&) {
                         return Value(std::static_pointer_cast<Object>(camada));
                     })));
        ClassBuilder<Object>("com.quillsen.ui.LayerManager")
            .staticVariable("Instance", &instancia)
            .registerIn(*dominio);
    }
};

bool caminha(const DisplayObjectContainer& c, const std::string& texto) {
    for (const auto& filho : c.children()) {
        if (auto t = dynamic_cast<const TextField*>(filho.get())) {
            if (t->text().find(texto) != std::string::npos) return true;
        } else if (auto s = dynamic_cast<const DisplayObjectContainer*>(filho.get())) {
            if (caminha(*s, texto)) return true;
        }
    }
    return false;
}

void BM_QuedaNoJogo(benchmark::State& state) {
    Camada c;
    std::string msg;
    for (auto _ : state) benchmark::DoNotOptimize(launcher::LauncherAndroid::quedaNoDominio(*c.dominio, msg));
    if (msg != kQueda) state.SkipWithError("the drop text was not taken");
}
BENCHMARK(BM_QuedaNoJogo);

void BM_CaminhadaSimples(benchmark::State& state) {
    Camada c;
    for (auto _ : state) benchmark::DoNotOptimize(caminha(*c.camada, kQueda));
}
BENCHMARK(BM_CaminhadaSimples);

} // namespace

BENCHMARK_MAIN();
