#pragma once
// The hardware-3D decision taken before each start of the shell: off unless
// the support switch "motor-modo.txt" asks for a probe, the application runs
// in the direct render mode and the probe gets a context with a hardware
// driver within LIMITE_MS. The verdict goes into the shell's settings when the
// shell initialises. All static: the verdict lives for the process.
#include "platform/core/ApplicationDomain.h"

#include <functional>
#include <memory>
#include <string>

namespace ambrel {
class Stage;
}

namespace launcher {

class MotorAndroid {
public:
    static constexpr int LIMITE_MS = 5000;
    static constexpr const char* ARQUIVO = "motor-modo.txt";
    // Switch files are small; more than this is never read.
    static constexpr std::size_t LIMITE_CHAVE = 4096;
    static constexpr const char* CLASSE_AJUSTES = "com.quillsen.ui.ComponentSetting";

    enum class Chave { Desligado, Ligado, Falhar };
    // The switch's text with every white space removed: "ligado", "falhar",
    // anything else off.
    static Chave chaveDe(const std::string& texto);
    // A context counts as hardware unless its driver names "software" (any case).
    static bool driverDeHardware(const std::string& driverInfo);

    // The render mode of the descriptor's initial window; "" when unreadable.
    static std::string renderMode();
    // Sets ligado, then calls pronto exactly once: before returning when no
    // probe is needed, else from a later event at most LIMITE_MS later.
    static void decide(const std::shared_ptr<ambrel::Stage>& stage, std::function<void()> pronto);
    // Writes the verdict into the shell's settings class as `tavMotor`; a
    // missing class or a refused write changes nothing.
    static void aplica(const ambrel::DomainRef& dominio);
    static bool ligado();

    // For tests: a new process's state.
    static void reinicia();

private:
    static Chave leChave();
};

} // namespace launcher
