/*
 * Answers where the application's package and its private storage lie on disk. Both setters keep
 * an absolute, normalised path in one process-wide pair of roots; the getters return that value
 * when it is non-empty and otherwise work out a default on every call. No folder is created here,
 * so a returned path need not exist.
 */
#include "platform/fs/Paths.h"

#include "platform/core/Errors.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ambrel {

namespace {

struct Roots {
    fs::path app;
    fs::path storage;
};

Roots& roots() {
    static Roots r;
    return r;
}

fs::path absoluteOf(const fs::path& p) {
    // Empty has to stay empty, because the getters read it as "unset".
    if (p.empty()) return p;
    std::error_code ec;
    auto abs = fs::absolute(p, ec);
    return (ec ? p : abs).lexically_normal();
}

} // namespace

void Paths::setApplicationDirectory(const fs::path& dir) { roots().app = absoluteOf(dir); }

fs::path Paths::applicationDirectory() {
    if (!roots().app.empty()) return roots().app;
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    // An executable at /opt/x/bin/run gives /opt/x/bin here and /opt/x/app as the result.
    fs::path binDir = ec ? fs::current_path(ec) : exe.parent_path();
    return (binDir.parent_path() / "app").lexically_normal();
}

void Paths::setStorageDirectory(const fs::path& dir) { roots().storage = absoluteOf(dir); }

fs::path Paths::storageDirectory() {
    if (!roots().storage.empty()) return roots().storage;
    return defaultStorageDirectory();
}

fs::path Paths::defaultStorageDirectory() {
    // Relative values are ignored, as the XDG rules ask.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return fs::path(xdg) / "ambrel";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // With HOME missing or relative, the user database supplies the folder.
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') throw IOError("Error #3001: no home folder for the application's storage", 3001);
    return fs::path(home) / ".local" / "share" / "ambrel";
}

} // namespace ambrel
