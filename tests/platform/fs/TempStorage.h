/*
 * Each test gets its own root on disk, with the process-wide paths pointed into it. SetUp creates
 * the folders before it sets the paths, then forgets open stores and resets the runtime to a
 * virtual clock; TearDown clears the shared state and deletes the root. A derived fixture with its
 * own SetUp or TearDown must call these too.
 */
#pragma once
// A fresh storage folder and application package per test, on real disk.
#include "platform/core/Runtime.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ambrel::testing {

struct TempStorage : ::testing::Test {
    std::filesystem::path root;    // holds both folders, and room "outside" them
    std::filesystem::path storage; // app-storage:/
    std::filesystem::path app;     // app:/

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ambrel-fs-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and root is taken from
        // it only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        storage = root / "storage";
        app = root / "app";
        std::filesystem::create_directories(storage);
        std::filesystem::create_directories(app / "assets");
        write(app / "assets" / "idiomas.json", "{\"pt\":{}}");
        Paths::setStorageDirectory(storage);
        Paths::setApplicationDirectory(app);
        SharedObject::forgetAllForTests();
        Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
    }

    void TearDown() override {
        SharedObject::forgetAllForTests();
        SharedObject::setSizeLimit(SharedObject::kDefaultSizeLimitBytes);
        Paths::setStorageDirectory({});
        Paths::setApplicationDirectory({});
        std::error_code ec;
        // With an error_code a failed removal is not thrown, so leftovers do not fail the test.
        std::filesystem::remove_all(root, ec);
    }

    static void write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // A file that cannot be opened reads as an empty string, just like an empty file.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace ambrel::testing
