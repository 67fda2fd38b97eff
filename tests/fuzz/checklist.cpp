// The resource check list ("resouececheck.sq") as the shell reads it into
// the framework's md5 tables, and what the queue and the module loader then
// ask of the tables: a listed file's md5 and the md5-tagged header test.
#include "FuzzInput.h"

#include "framework/core/ComponentSetting.h"
#include "platform/core/ByteArray.h"
#include "platform/util/Errors.h"
#include "shell/MD5Installer.h"

using com::quillsen::ui::ComponentSetting;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ComponentSetting::resetForTests();
    try {
        shell::MD5Installer::fillTables(std::string(fuzz::text(data, size)), "http://127.0.0.1/res/");
    } catch (const ambrel::util::XmlError&) {
    }
    // Only well-formed md5 reach the tables, and a checked file's md5 is the
    // listed one.
    for (auto& [key, md5] : ComponentSetting::checkMD5) {
        auto listed = ComponentSetting::md5Dic.find(key);
        if (listed == ComponentSetting::md5Dic.end() || listed->second != md5) __builtin_trap();
    }
    for (auto& [key, md5] : ComponentSetting::md5Dic) {
        if (!shell::MD5Installer::isMd5Text(md5)) __builtin_trap();
        (void)ComponentSetting::getUrlMd5(key);
        (void)ComponentSetting::getMD5FileNameByFilePath(key);
        if (!ComponentSetting::checkNeedAnalyzeMd5(md5)) continue;
        // A file that carries its own md5 in the header passes the test.
        ambrel::ByteArray file;
        file.bytes = {'w', 'a', 'v', 'e', '9'};
        file.bytes.insert(file.bytes.end(), md5.begin(), md5.end());
        file.bytes.push_back(0);
        if (!ComponentSetting::compareMD5(file, md5)) __builtin_trap();
    }
    ComponentSetting::resetForTests();
    return 0;
}
