#pragma once
// Where the two address roots live on disk: "app:/" is the application's
// package (read-only), "app-storage:/" its private storage. The host sets
// both at start (the storage folder from its command line); tests point the
// storage at a temporary folder.
#include <filesystem>

namespace ambrel {

class Paths {
public:
    static constexpr const char* APP_SCHEME = "app:";
    static constexpr const char* STORAGE_SCHEME = "app-storage:";

    // Unset: the folder "app" beside the executable's folder (out/bin/x ->
    // out/app), which is where the build lays out the package.
    static void setApplicationDirectory(const std::filesystem::path& dir);
    static std::filesystem::path applicationDirectory();

    // Unset (or set to empty): defaultStorageDirectory().
    static void setStorageDirectory(const std::filesystem::path& dir);
    static std::filesystem::path storageDirectory();
    // $XDG_DATA_HOME/ambrel, else ~/.local/share/ambrel.
    static std::filesystem::path defaultStorageDirectory();
};

} // namespace ambrel
