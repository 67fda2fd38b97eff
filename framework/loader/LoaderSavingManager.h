#pragma once
// A file cache in the platform's small named stores: one index store lists
// the cached files with their md5 (and the cache version), one store per file
// holds its bytes. It takes no new files: it serves what earlier
// installations left and keeps the index up to date (version steps of the
// configuration, md5 of unversioned entries).
//
// Every store is opened through SharedObject::getLocal, which makes the name
// a safe file name, so a hostile key never picks where bytes go on disk.
#include "framework/core/Md5Table.h"

#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Record.h"
#include "platform/fs/SharedObject.h"
#include "platform/util/Xml.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace com::quillsen::loader {

class LoaderSavingManager final {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.LoaderSavingManager";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* INDEX_NAME = "9wave/files";
    static constexpr const char* STORE_PATH = "/";
    // The events of eventDispatcher carry the store's own status texts.
    static constexpr const char* SO_OPEN = ambrel::SharedObject::PENDING;
    static constexpr const char* SO_FAILED = ambrel::SharedObject::FLUSH_FAILED;
    static constexpr const char* SO_SUCCESS = ambrel::SharedObject::FLUSH_SUCCESS;

    LoaderSavingManager() = delete;

    // Once per loaded shell: flushing not allowed until the index proves it.
    static void setup();
    static void loadFilesInLocal(bool open = false);

    // Applies every version step below the update element, in document
    // order; a step without whole-number from and to ends the element's
    // steps and empties the index (version -1). A step's patterns are the
    // file elements it encloses that no inner step does. Answers whether the
    // index has changes to flush.
    static bool parseUpdate(const ambrel::util::XmlElement& update);
    // parseUpdate for every update element below the configuration element
    // (an update inside another is part of the outer one), all in one walk
    // of the configuration. False when there is none.
    static bool parseUpdates(const ambrel::util::XmlElement& config);
    static void applyUpdate(std::int32_t from, std::int32_t to, const std::vector<std::string>& patterns);
    // Unversioned entries (true or "9wave") take the md5 of their URL.
    static void updateVersionToMD5(const com::quillsen::ui::Md5Table& md5ByUrl);
    static void clearFiles(std::string_view url);

    // The bytes of a file whose entry holds md5, or none (forgetting the entry).
    static ambrel::ByteArrayRef loadCachedFile(std::string_view url, bool flag = false, std::string_view md5 = {});
    // Stores nothing: this cache takes no new files.
    static void cacheFile(std::string_view url, const ambrel::ByteArrayRef& bytes, bool flag = false,
                          std::string_view md5 = {});
    static bool checkIsCached(std::string_view url);

    static bool hasFileToSave();
    static bool cacheAble();
    static void setCacheAble(bool allowed);
    static void saveFilesToLocal();
    // 1: the flush waits for permission; 2: flushed; 0: it failed.
    static std::int32_t checkCloseShardObject();
    static void cleanTempSaveFile();

    static const ambrel::DispatcherRef& eventDispatcher();

    // The file key: the URL without query and host part, with ":", "|",
    // "." and "/" as "-".
    static std::string getPath(std::string_view url);

    // --- state, for tests and the shell ---
    static std::int32_t version();
    static bool changed();
    static bool isSaving();
    static bool isSetup();
    static ambrel::RecordRef files();

    // Forgets all state (tests, a fresh process); the stores stay on disk.
    static void resetForTests();
};

} // namespace com::quillsen::loader
