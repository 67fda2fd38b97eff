// The shell's configuration document ("config.xml"): the https rewrite, the
// languages it offers, and its update rules applied to the framework's file
// cache index, whose entries are then looked up by the files the rules name.
#include "FuzzInput.h"

#include "framework/loader/LoaderSavingManager.h"
#include "platform/util/Errors.h"
#include "shell/Loading.h"

using com::quillsen::loader::LoaderSavingManager;
using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::storage();
    std::optional<util::Xml> doc;
    try {
        doc = util::Xml::parse(fuzz::text(data, size));
    } catch (const util::XmlError&) {
        return 0;
    }
    auto configs = doc->root().descendants("config");
    auto cfg = configs.empty() ? doc->root() : configs.front();
    (void)shell::Loading::offeredLanguages(cfg);

    LoaderSavingManager::resetForTests();
    LoaderSavingManager::setup();
    // An index that knows every file the rules name, half of them unversioned.
    std::vector<std::string> named;
    for (auto& file : doc->root().descendants("file"))
        if (auto v = file.attribute("value")) named.push_back(*v);
    if (auto files = LoaderSavingManager::files()) {
        for (std::size_t i = 0; i < named.size(); ++i) {
            auto key = LoaderSavingManager::getPath(named[i]);
            if (!key.empty()) files->set(key, i % 2 ? Value(true) : Value("0123456789abcdef0123456789abcdef"));
        }
    }
    for (auto& update : cfg.descendants("update")) (void)LoaderSavingManager::parseUpdate(update);
    for (auto& url : named) {
        (void)LoaderSavingManager::checkIsCached(url);
        (void)LoaderSavingManager::loadCachedFile(url, false, "0123456789abcdef0123456789abcdef");
    }
    // A page opened over https rewrites the document's addresses first.
    shell::Loading::configConvertToHTTPS(doc->root());
    (void)shell::Loading::offeredLanguages(cfg);
    LoaderSavingManager::resetForTests();
    return 0;
}
