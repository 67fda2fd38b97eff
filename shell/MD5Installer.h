#pragma once
// Loads the resource check list "resouececheck.sq" once per run and fills the
// framework's md5 tables from it, after handing the configuration's cache
// update rules to the file cache. Whichever start stage asks first starts it;
// a later asker is answered at once.
#include "framework/loader/LoaderInfo.h"
#include "platform/util/Xml.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace shell {

class MD5Installer {
public:
    using Done = std::function<void()>;
    using Progress = std::function<void(const com::quillsen::loader::data::LoaderInfoRef&)>;

    // Past either cap the list counts as not fetched: the tables stay empty
    // and the start goes on.
    static constexpr std::uint64_t kMaxListDownloadBytes = 4u << 20;
    static constexpr std::uint64_t kMaxListBytes = 32u << 20;

    static void setup(const ambrel::util::XmlElement& config, Done complete, Progress progress = nullptr);
    static bool completed();
    static void reset(); // a new code domain in tests

    // Fills md5Dic, checkMD5 and MD5_OBJECT from the list's text, keyed by
    // the resource path + name in the queue's stored form, in one walk of the
    // list: an Item inside a <version> part fills md5Dic, one inside a
    // <check> part all three (after the version part, so it wins), each once
    // however the parts nest. An Item without a
    // name or whose md5 is not 32 hexadecimal characters is skipped: the
    // header test would otherwise cut 37 bytes off a file that has none.
    // Throws on malformed XML, leaving what was filled before.
    static void fillTables(const std::string& listText, const std::string& resourcePath);
    static std::string tableKey(const std::string& resourcePath, const std::string& name);
    static bool isMd5Text(std::string_view md5);

private:
    static void onList(const ambrel::Value& content);
};

} // namespace shell
