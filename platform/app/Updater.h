#pragma once
// The updater extension on this platform: installs a new application
// package, restarts the process and reports device facts.
//
// Context "" answers "iniciar" (url, tamanho, hash, codigo, idioma),
// "cancelar" and "reiniciar"; context "aparelho" answers "aparelho". Progress
// arrives as "status" notices with code "estado" and a JSON level
// {fase, mensagem, progresso}; the phases are "baixando", "conferindo",
// "instalando" (busy), then "instalada" or "erro".
//
// "iniciar" downloads the package (https, or http to this machine; at most
// `tamanho` bytes, never above 1 GiB) into the storage's "atualizacao/",
// checks its size and SHA-256 and installs it: the package is a ZIP of the
// package folder (relative names only, "application.xml" at its root, every
// movie's code signed by a key of the installed "code-keys.txt", which the
// new folder keeps). It is unpacked beside the installed folder and swapped
// in by two renames, so any fault before the swap leaves the installed
// package as it was. The messages are Portuguese, for the launcher's table.
#include "platform/app/NativeExtension.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace ambrel {

class Updater {
public:
    static constexpr std::uint64_t kMaxPackageBytes = 1ull << 30;
    static constexpr const char* kDownloadFolder = "atualizacao";

    // The factory to register in ExtensionRegistry under the application's
    // identifier for this extension.
    static ExtensionFactory factory();

    // A host that can start the process again installs this; it answers
    // whether the restart is under way. Without one (headless) "reiniciar"
    // answers false.
    static void setRestartHandler(std::function<bool()> handler);

    // Unpacks and swaps in a checked package archive (the install step, for
    // tests and tools). Throws std::runtime_error with a Portuguese text;
    // the installed folder is untouched then.
    static void installArchive(const std::filesystem::path& archive, const std::filesystem::path& packageDir);

    // {"fabricante", "modelo", "sistema", "nucleos", "memoriaMiB"} as JSON.
    static std::string deviceFacts();
};

// The window host's restart: the frame loop is asked to end, and the program
// then starts itself again with its own arguments (restartIfRequested).
class ProcessRestart {
public:
    // Marks the restart and asks the loop to end; true.
    static bool request();
    static bool requested();
    // Replaces the process by a new run of the same program with argv; only
    // returns when that failed (or nothing was requested).
    static void restartIfRequested(char** argv);
    static void resetForTests();
};

} // namespace ambrel
