/*
 * Decides before a start of the shell whether hardware 3D may be used, and keeps the answer as one
 * process-wide flag. decide first reads the switch and the render mode, and asks for a 3D context
 * only when both allow it. That request is run by a Sonda, which takes the first of context,
 * error, time-out or throw as the outcome, stores the flag and then calls the caller's callback.
 * aplica later copies the flag into the shell's settings class, so it belongs after that callback.
 */
#include "launcher/MotorAndroid.h"

#include "launcher/Armazem.h"
#include "launcher/PassoGuardado.h"

#include "platform/app/ApplicationDescriptor.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Events.h"
#include "platform/core/Timer.h"
#include "platform/display/Stage.h"
#include "platform/display/Stage3D.h"

#include <algorithm>
#include <cctype>

namespace launcher {

using namespace ambrel;

namespace {

// Starts false, so 3D counts as off until a decision says otherwise.
bool& veredito() {
    static bool v = false;
    return v;
}

// One probe of a 3D layer. Only its first outcome counts; a context that
// arrives after that (past the time-out, after an error) is released at once.
class Sonda : public Object {
public:
    // Takes over the callback; termina hands it on at most once.
    Sonda(std::shared_ptr<Stage3D> camada, std::function<void()> pronto)
        : camada_(std::move(camada)), pronto_(std::move(pronto)) {}

    // False when the request threw (the outcome is then already given).
    void comeca() {
        // The listeners and the timer are in place before the request, so an outcome delivered
        // during the call is still heard and a throw finds a timer to stop.
        auto eu = self<Sonda>();
        camada_->addEventListener(Stage3D::CONTEXT3D_CREATE, Function::bind(eu, &Sonda::criado));
        camada_->addEventListener(ErrorEvent::ERROR, Function::bind(eu, &Sonda::falhou));
        // The timer holds the probe weakly, so a pending time-out does not keep a replaced probe
        // alive.
        limite_ = Timer::once(MotorAndroid::LIMITE_MS, [w = weakSelf<Sonda>()] {
            if (auto s = w.lock()) s->termina(false);
        });
        try {
            camada_->requestContext3D("auto", "baseline");
        } catch (const std::exception&) {
            termina(false);
        }
    }

    // A newer probe takes the layer: this one listens no more.
    void abandona() {
        // Ends the probe without going through termina: the flag stays as it is and the old
        // callback is not called.
        if (limite_) limite_->stop();
        solta();
    }

private:
    void criado() {
        auto c = camada_->context3D();
        if (acabou_) {
            // Too late: the decision stands and the context goes.
            if (c) tentaPasso("releasing a late 3D context", [&] { c->dispose(false); });
            solta();
            return;
        }
        // A creation event without a context counts as no hardware.
        bool hw = c && MotorAndroid::driverDeHardware(c->driverInfo());
        termina(hw);
    }

    void falhou() { termina(false); }

    // The single exit for each outcome. acabou_ is set first, so an event raised while the context
    // is being disposed cannot decide again.
    void termina(bool resultado) {
        if (acabou_) return;
        acabou_ = true;
        if (limite_) limite_->stop();
        // A context that came is only probed, never used.
        if (auto c = camada_->context3D()) tentaPasso("releasing the probed 3D context", [&] { c->dispose(false); });
        if (!resultado) {
            // The request may still be answered: stay to release that context.
            camada_->removeEventListener(ErrorEvent::ERROR, Function::bind(self<Sonda>(), &Sonda::falhou));
        } else {
            solta();
        }
        // The flag is written before the callback runs, so the callback can already read it
        // through ligado. Moving the callback to a local also frees what it captured once it
        // returns.
        veredito() = resultado;
        auto pronto = std::move(pronto_);
        pronto_ = nullptr;
        if (pronto) pronto();
    }

    void solta() {
        // Removal relies on a fresh bind of the same object and method matching the one that was
        // registered.
        auto eu = self<Sonda>();
        camada_->removeEventListener(Stage3D::CONTEXT3D_CREATE, Function::bind(eu, &Sonda::criado));
        camada_->removeEventListener(ErrorEvent::ERROR, Function::bind(eu, &Sonda::falhou));
    }

    std::shared_ptr<Stage3D> camada_;
    std::function<void()> pronto_;
    std::shared_ptr<Timer> limite_;
    bool acabou_ = false;
};

// Keeps the running probe alive after decide returns, and after a failed outcome too, so that a
// late context still finds someone to release it.
std::shared_ptr<Sonda>& sondaAtual() {
    static std::shared_ptr<Sonda> s;
    return s;
}

} // namespace

MotorAndroid::Chave MotorAndroid::chaveDe(const std::string& texto) {
    std::string t;
    // The unsigned type matters: isspace is undefined for negative char values. " liga do\n" reads
    // as "ligado", while "Ligado" stays off because case counts.
    for (unsigned char ch : texto)
        if (!std::isspace(ch)) t += static_cast<char>(ch);
    if (t == "ligado") return Chave::Ligado;
    if (t == "falhar") return Chave::Falhar;
    return Chave::Desligado;
}

bool MotorAndroid::driverDeHardware(const std::string& driverInfo) {
    // An empty driver text passes as hardware, since only the word "software" rules it out.
    std::string d = driverInfo;
    std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return d.find("software") == std::string::npos;
}

MotorAndroid::Chave MotorAndroid::leChave() {
    std::optional<std::string> texto;
    // A read that throws and a read that yields no text both mean off.
    if (!tentaPasso("reading the 3D switch", [&] { texto = Armazem::leInicioArmazenamento(ARQUIVO, LIMITE_CHAVE); }))
        return Chave::Desligado;
    return texto ? chaveDe(*texto) : Chave::Desligado;
}

std::string MotorAndroid::renderMode() {
    std::string modo;
    // The empty string never equals "direct", so an unreadable descriptor keeps 3D off in decide.
    if (!tentaPasso("reading the render mode", [&] { modo = ApplicationDescriptor::read().renderMode(); })) return "";
    return modo;
}

bool MotorAndroid::ligado() { return veredito(); }

void MotorAndroid::decide(const std::shared_ptr<Stage>& stage, std::function<void()> pronto) {
    if (auto velha = std::move(sondaAtual())) velha->abandona();
    // Holds pronto by reference, so it may only be used before pronto is moved into the probe
    // below.
    auto decidido = [&](bool v) {
        veredito() = v;
        if (pronto) pronto();
    };
    auto chave = leChave();
    if (chave == Chave::Desligado) return decidido(false);
    if (renderMode() != "direct") return decidido(false);
    if (chave == Chave::Falhar) return decidido(false);
    std::shared_ptr<Stage3D> camada;
    tentaPasso("looking for a 3D layer", [&] {
        if (stage && !stage->stage3Ds().empty()) camada = stage->stage3Ds().front();
    });
    if (!camada) return decidido(false);
    auto sonda = std::make_shared<Sonda>(camada, std::move(pronto));
    // Stored before it starts, because comeca can finish at once and its callback may call decide
    // again, which must find this probe to replace it.
    sondaAtual() = sonda;
    sonda->comeca();
}

void MotorAndroid::aplica(const DomainRef& dominio) {
    tentaPasso("handing the 3D decision to the shell", [&] {
        if (!dominio) return;
        auto def = dominio->findDefinition(CLASSE_AJUSTES);
        if (def) def->setStatic("tavMotor", Value(veredito()));
    });
}

void MotorAndroid::reinicia() {
    if (auto s = std::move(sondaAtual())) s->abandona();
    veredito() = false;
}

} // namespace launcher
