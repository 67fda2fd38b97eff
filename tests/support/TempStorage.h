#pragma once
// A fresh application storage folder for one test, removed afterwards; the
// stores' in-process instances are dropped so nothing leaks between tests.
#include "platform/fs/EncryptedLocalStore.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ambrel::testsupport {

class TempStorage {
public:
    TempStorage() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ambrel-test-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        dir_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path() / "ambrel-test";
        std::filesystem::create_directories(dir_);
        SharedObject::forgetAllForTests();
        Paths::setStorageDirectory(dir_);
    }
    ~TempStorage() {
        SharedObject::forgetAllForTests();
        Paths::setStorageDirectory({});
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempStorage(const TempStorage&) = delete;
    TempStorage& operator=(const TempStorage&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // What a process restart does to the stores.
    void restart() { SharedObject::forgetAllForTests(); }

private:
    std::filesystem::path dir_;
};

} // namespace ambrel::testsupport
