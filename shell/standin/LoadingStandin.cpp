// Stand-in for the loading shell: the document class "Loading" reads its
// start parameters, shows that it runs and initialises. The launcher's road
// and its tests use it until the real shell takes its place.
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/movie/ModuleHost.h"

#include <algorithm>

namespace {

using namespace ambrel;

// Holds the host's start parameters in function-local statics and offers a sprite class that shows
// the user's name and answers questions about those parameters. ambrel_module_register fills the
// statics first and then declares the class, because monta() reads the user from them when an
// object is made. The static methods read the same shared state, so they can be called without an
// instance.
std::vector<std::string>& recebidos() {
    static std::vector<std::string> r;
    return r;
}
RecordRef& parametros() {
    static RecordRef p;
    return p;
}
int& instancias() {
    static int n = 0;
    return n;
}

class Loading : public Sprite {
public:
    static constexpr const char* kClassName = "Loading";

    // Counts constructions, not living objects: nothing lowers the number when one is destroyed.
    Loading() { ++instancias(); }

    static ClassRef declareClass(ApplicationDomain& domain) {
        return ClassBuilder<Loading>(kClassName)
            .base(Sprite::kClassName)
            .factory([](const Args&) {
                auto l = std::make_shared<Loading>();
                l->monta();
                return l;
            })
            .staticMethod("parametrosRecebidos", &Loading::parametrosRecebidos)
            .staticMethod("parametro", &Loading::parametro)
            .staticMethod("quantas", &Loading::quantas)
            .registerIn(domain);
    }

    // Builds the screen once the object is owned (children need the parent's
    // shared pointer).
    void monta() {
        auto g = graphics();
        g->beginFill(0x0E0805);
        g->drawRect(0, 0, 1000, 600);
        g->endFill();
        auto campo = std::make_shared<TextField>();
        campo->setWidth(1000);
        campo->setY(280);
        TextFormat fmt;
        fmt.font = "_sans";
        fmt.size = 28;
        fmt.color = 0xE8C277u;
        fmt.align = std::string("center");
        campo->setDefaultTextFormat(fmt);
        // Without a record the user is empty and the line ends after the colon.
        std::string user = parametros() ? parametros()->get("user").toString() : "";
        campo->setText("Loading_android: " + user);
        addChild(campo);
    }

    static std::string parametrosRecebidos() {
        // Sorts a copy, so the stored names keep the host's order and the result does not depend
        // on it: "user" before "lang" gives "lang,user".
        auto r = recebidos();
        std::sort(r.begin(), r.end());
        std::string out;
        for (auto& n : r) out += (out.empty() ? "" : ",") + n;
        return out;
    }
    static std::string parametro(std::string nome) {
        return parametros() ? parametros()->get(nome).toString() : std::string();
    }
    static int quantas() { return instancias(); }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    // A second registration replaces names and record, while the instance count goes on.
    recebidos() = host.parameters()->keys();
    parametros() = host.parameters();
    Loading::declareClass(*host.domain());
}
