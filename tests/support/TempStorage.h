#pragma once
// Fresh folders on real disk for one test, removed afterwards: root() holds
// the application storage (app-storage:/, dir()), an empty package folder
// (app:/, app()) and room "outside" both. The stores' in-process instances
// are dropped on the way in and out, so nothing leaks between tests.
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"

#include "support/PlatformTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace ambrel::testsupport {

class TempStorage {
public:
    TempStorage() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ambrel-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
        root_ = tmpl;
        storage_ = root_ / "storage";
        app_ = root_ / "app";
        std::filesystem::create_directories(storage_);
        std::filesystem::create_directories(app_);
        SharedObject::forgetAllForTests();
        Paths::setStorageDirectory(storage_);
        Paths::setApplicationDirectory(app_);
    }
    ~TempStorage() {
        SharedObject::forgetAllForTests();
        Paths::setStorageDirectory({});
        Paths::setApplicationDirectory({});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempStorage(const TempStorage&) = delete;
    TempStorage& operator=(const TempStorage&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& dir() const { return storage_; }
    const std::filesystem::path& app() const { return app_; }
    // What a process restart does to the stores.
    void restart() { SharedObject::forgetAllForTests(); }

    static void write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path root_, storage_, app_;
};

// A fixture on fresh folders: the process is reset first, then the folders
// are made (members in that order).
class StorageTest : public PlatformTest {
protected:
    TempStorage temp;
    const std::filesystem::path& root = temp.root();
    const std::filesystem::path& storage = temp.dir(); // app-storage:/
    const std::filesystem::path& app = temp.app();     // app:/

    static void write(const std::filesystem::path& p, const std::string& text) { TempStorage::write(p, text); }
    static std::string read(const std::filesystem::path& p) { return TempStorage::read(p); }
};

} // namespace ambrel::testsupport
