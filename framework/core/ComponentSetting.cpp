/*
 * Builds resource addresses from names and ids, answers md5 questions about files, and publishes
 * both, with the settings behind them, to a code domain. The path methods cache nothing: each call
 * joins the current static texts, so a changed LANGUAGE or RESOURCE_PATH shows in the next
 * address. For UI movies, UI configuration and the story movie, a resolver set by the client goes
 * first. The md5 lookups reduce an address to its stored form before they search, and declareClass
 * ties the same statics and functions to the names other modules use.
 */
#include "framework/core/ComponentSetting.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/Record.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"

#include <algorithm>

namespace com::quillsen::ui {

using ambrel::Args;
using ambrel::ClassBuilder;
using ambrel::Value;

namespace {

// The UI rules put the resource base in front outside debug only.
std::string uiBase() {
    return (ComponentSetting::debugPaths ? std::string() : ComponentSetting::RESOURCE_PATH) + "ui/";
}

// Ends in "/", so callers append only what lies inside the folder. With RESOURCE_PATH "res/" and
// LANGUAGE "en" the result is "res/ui/en/", or "ui/en/" when debugPaths is set. The parts are
// joined as they stand, so RESOURCE_PATH has to bring its own trailing slash.
std::string languageFolder() { return uiBase() + ComponentSetting::LANGUAGE + "/"; }

// A resolver of the game client, called with its arguments; its answer as text.
std::string resolve(const ambrel::FunctionRef& fn, const Args& args) {
    // fn must be set; each caller tests its hook before coming here.
    Value v = fn->call(args);
    // A null or undefined answer becomes empty text, which the callers hand on as the address;
    // they do not fall back to the built-in path.
    return v.isNullish() ? std::string() : v.toString();
}

// The ease is captured by copy, so the returned function keeps the curve it was made with even if
// the setting changes later. An empty ease hands its input back: 0.25 stays 0.25.
ambrel::FunctionRef easeAsFunction(const ambrel::util::Ease& ease) {
    return ambrel::Function::make([ease](const Args& a) -> Value {
        return Value(ease ? ease(ambrel::argAt(a, 0).toNumber()) : ambrel::argAt(a, 0).toNumber());
    });
}

ambrel::RecordRef tableAsRecord(const Md5Table& table) {
    auto r = std::make_shared<ambrel::Record>();
    // Sorting pointers leaves the table untouched and copies no entry before the record is filled.
    // The record is thus filled in key order, whatever order the table iterates in.
    std::vector<const Md5Table::value_type*> entries;
    entries.reserve(table.size());
    for (auto& e : table) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (auto* e : entries) r->set(std::string(e->first), Value(std::string(e->second)));
    return r;
}

} // namespace

std::string ComponentSetting::getUISourcePath(const std::string& name) {
    // An installed resolver decides alone, and language, base and debugPaths then play no part.
    // Without one, "bag" under "res/" and "en" gives "res/ui/en/swf/bag.swf".
    if (ResloveConfigUISourcePathCall) return resolve(ResloveConfigUISourcePathCall, {Value(name)});
    return languageFolder() + "swf/" + name + MOVIE_EXTENSION;
}

std::string ComponentSetting::getUIConfigZIPPath() {
    if (ResloveConfigZipPathCall) return resolve(ResloveConfigZipPathCall, {});
    return languageFolder() + "xml/xml.png";
}

std::string ComponentSetting::getUIConfigXMLPath(const std::string& name) {
    if (ResloveConfigXMLPathCall) {
        std::string url = resolve(ResloveConfigXMLPathCall, {Value(name)});
        // Only a resolver's answer is traced; the built-in address below is returned without a
        // trace.
        ambrel::util::trace("ComponentSetting.RESOURCE_PATH url : " + url);
        return url;
    }
    return languageFolder() + "xml/" + name + ".xml";
}

std::string ComponentSetting::getUISizeXMLPath() { return languageFolder() + "size.xml"; }
std::string ComponentSetting::LanguagePath() { return languageFolder() + "language.txt"; }
std::string ComponentSetting::newbieConfigPath() { return languageFolder() + "newbie.xml"; }
std::string ComponentSetting::newGuildHelpPath() { return languageFolder() + "newguildhelp.xml"; }

// The name must already be a relative address with its extension, as nothing is added behind it.
// debugPaths drops the base here too, while the map and image methods further down start with
// RESOURCE_PATH in either mode.
std::string ComponentSetting::getProjectSourcePath(const std::string& name) {
    return debugPaths ? name : RESOURCE_PATH + name;
}

std::string ComponentSetting::ZhanPath() { return TEMPLATE_PATH + "zip_dirty.txt"; }
std::string ComponentSetting::AgentZhanPath() { return TEMPLATE_PATH + "proxy_dirty.txt"; }

std::string ComponentSetting::templatePath() {
    // Both an empty LANGUAGE and "zh_cn" use the file directly under TEMPLATE_PATH. Another
    // language gets its own folder: "en" leads to "en/tempinfos.xml" behind the base.
    if (!LANGUAGE.empty() && LANGUAGE != "zh_cn") return TEMPLATE_PATH + LANGUAGE + "/tempinfos.xml";
    return TEMPLATE_PATH + "tempinfos.xml";
}

// The id names both the folder and the file: "12" gives "maps/12/12.maps" behind RESOURCE_PATH.
std::string ComponentSetting::getOuterCityMapsData(const std::string& id) {
    return RESOURCE_PATH + "maps/" + id + "/" + id + ".maps";
}

std::string ComponentSetting::getOuterCityTilesData(const std::string& id) {
    return RESOURCE_PATH + "maps/" + id + "/" + id + ".titles";
}

std::string ComponentSetting::mapNameMoviePath(const std::string& id) {
    return RESOURCE_PATH + "images/mapName/" + id + ".png";
}

// Here the file name also carries the prefix "map", so "12" gives "sceneIma/12/map12.swf" behind
// RESOURCE_PATH.
std::string ComponentSetting::getBattleMapPath(const std::string& id) {
    return RESOURCE_PATH + "sceneIma/" + id + "/map" + id + MOVIE_EXTENSION;
}

std::string ComponentSetting::getStoryMoviePath() {
    // There is no built-in rule for this address: without a resolver it is empty.
    return storyMoviePathCall ? resolve(storyMoviePathCall, {}) : std::string();
}

std::string ComponentSetting::getMD5FilePathByUrl(std::string_view url) {
    // Without a "?" find returns npos and substr keeps the whole text. "UI/Bag.SWF?v=3" becomes
    // "ui/bag.swf", so addresses that differ in case or query share one table key.
    return ambrel::util::toLower(url.substr(0, url.find('?')));
}

std::string ComponentSetting::getMD5FileNameByFilePath(std::string_view url) {
    std::string path = getMD5FilePathByUrl(url);
    auto slash = path.rfind('/');
    // A path without a slash is already a file name; one that ends in a slash gives empty text.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lookup finds only keys that were stored in the form getMD5FilePathByUrl returns; a key with
// capitals or a query would never match. An address such as "?v=3" has an empty key and gets empty
// text, not UNLISTED_MD5.
std::string ComponentSetting::getUrlMd5(std::string_view url) {
    std::string key = getMD5FilePathByUrl(url);
    if (key.empty()) return {};
    auto it = md5Dic.find(key);
    return it == md5Dic.end() ? std::string(UNLISTED_MD5) : std::string(it->second);
}

bool ComponentSetting::checkNeedAnalyzeMd5(std::string_view md5) {
    // Exact and case-sensitive, unlike the lookup by address; the list is searched from the front
    // on each call.
    return std::find(MD5_OBJECT.begin(), MD5_OBJECT.end(), md5) != MD5_OBJECT.end();
}

// Every exit stores the read position, since callers may go on reading from there. For md5 "ab"
// the bytes at 5 and 6 are compared, and a match leaves the position at 7.
bool ComponentSetting::compareMD5(ambrel::ByteArray& bytes, std::string_view md5) {
    const auto& data = bytes.bytes;
    // Data shorter than the offset starts at its own end, so the loop's length test fails before a
    // byte is read.
    std::size_t pos = std::min(HEADER_MD5_OFFSET, data.size());
    for (char c : md5) {
        if (pos >= data.size()) {
            bytes.position = pos;
            return false; // too short to hold the md5
        }
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise compare as
        // a negative number. As pos has already advanced, a mismatch leaves the position one past
        // the differing byte.
        if (data[pos++] != static_cast<std::uint8_t>(c)) {
            bytes.position = pos;
            ambrel::util::trace("文件解码失败");
            return false;
        }
    }
    bytes.position = pos;
    return true;
}

void ComponentSetting::resetForTests() {
    LANGUAGE.clear();
    REQUEST_PATH.clear();
    TEMPLATE_PATH.clear();
    RESOURCE_PATH.clear();
    BACKUP_RESOURCE_PATH.clear();
    VERTION_PATH.clear();
    SITE.clear();
    STEAM = false;
    // NaN marks the number as not yet written. It never equals itself, so test for it with
    // std::isnan, not ==.
    LOGIN_RND = std::numeric_limits<double>::quiet_NaN();
    ISFROMHTTPS = false;
    useStage3D = false;
    COMBOX_LIST_LAYER.reset();
    // A resolver left in place would keep overriding the built-in paths after the base texts are
    // cleared.
    storyMoviePathCall.reset();
    ResloveConfigXMLPathCall.reset();
    ResloveConfigZipPathCall.reset();
    ResloveConfigUISourcePathCall.reset();
    md5Dic.clear();
    checkMD5.clear();
    MD5_OBJECT.clear();
    tavMotor = Value();
    debugPaths = false;
}

// The builder receives the addresses of the statics, so what the client writes by name is what the
// path methods read. The names are the contract with other modules, spelling included: renaming a
// C++ member must not change its text here.
ambrel::ClassRef ComponentSetting::declareClass(ambrel::ApplicationDomain& domain) {
    using CS = ComponentSetting;
    return ClassBuilder<ComponentSetting>(kClassName)
        .staticVariable("LANGUAGE", &LANGUAGE)
        .staticVariable("REQUEST_PATH", &REQUEST_PATH)
        .staticVariable("TEMPLATE_PATH", &TEMPLATE_PATH)
        .staticVariable("RESOURCE_PATH", &RESOURCE_PATH)
        .staticVariable("BACKUP_RESOURCE_PATH", &BACKUP_RESOURCE_PATH)
        .staticVariable("VERTION_PATH", &VERTION_PATH)
        .staticVariable("SITE", &SITE)
        .staticVariable("STEAM", &STEAM)
        .staticVariable("LOGIN_RND", &LOGIN_RND)
        .staticVariable("ISFROMHTTPS", &ISFROMHTTPS)
        .staticVariable("useStage3D", &useStage3D)
        .staticVariable("COMBOX_LIST_LAYER", &COMBOX_LIST_LAYER)
        .staticVariable("storyMoviePathCall", &storyMoviePathCall)
        .staticVariable("ResloveConfigXMLPathCall", &ResloveConfigXMLPathCall)
        .staticVariable("ResloveConfigZipPathCall", &ResloveConfigZipPathCall)
        .staticVariable("ResloveConfigUISourcePathCall", &ResloveConfigUISourcePathCall)
        .staticVariable("BUTTON_PRESS_START_TIME", &BUTTON_PRESS_START_TIME)
        .staticVariable("BUTTON_PRESS_STEP_TIME", &BUTTON_PRESS_STEP_TIME)
        .staticVariable("DISPLACEMENT_OFFSET", &DISPLACEMENT_OFFSET)
        .staticVariable("BITMAPDATA_TAG_NAME", &BITMAPDATA_TAG_NAME)
        .staticVariable("BITMAP_TAG_NAME", &BITMAP_TAG_NAME)
        .staticVariable("COMBOBOX_HIDE_TIME", &COMBOBOX_HIDE_TIME)
        .staticVariable("COMBOBOX_SHOW_TIME", &COMBOBOX_SHOW_TIME)
        .staticProperty(
            "COMBOBOX_HIDE_EASE_FUNCTION", +[] { return easeAsFunction(CS::COMBOBOX_HIDE_EASE_FUNCTION); })
        .staticProperty(
            "COMBOBOX_SHOW_EASE_FUNCTION", +[] { return easeAsFunction(CS::COMBOBOX_SHOW_EASE_FUNCTION); })
        .staticVariable("SIMPLE_ALERT_STYLE", &SIMPLE_ALERT_STYLE)
        .staticVariable("FUNCTION_ALERT_STLE", &FUNCTION_ALERT_STLE)
        .staticVariable("USEBINDPOINT_ALERT_STYLE", &USEBINDPOINT_ALERT_STYLE)
        .staticVariable("WITHCHOICE_ALERT_STYLE", &WITHCHOICE_ALERT_STYLE)
        .staticVariable("CHATINVIE_ALERT_STYLE", &CHATINVIE_ALERT_STYLE)
        .staticVariable("SIMPLE_BITMAP_BUTTON_FILTER", &SIMPLE_BITMAP_BUTTON_FILTER)
        .staticVariable("ALERT_BUTTON_GAPE", &ALERT_BUTTON_GAPE)
        .staticVariable("SCROLL_UINT_INCREMENT", &SCROLL_UINT_INCREMENT)
        .staticVariable("SCROLL_BLOCK_INCREMENT", &SCROLL_BLOCK_INCREMENT)
        // The tables go out as copies: code outside fills them through the
        // shell, never by editing a record it read.
        .staticProperty(
            "md5Dic", +[] { return tableAsRecord(CS::md5Dic); })
        .staticProperty(
            "checkMD5", +[] { return tableAsRecord(CS::checkMD5); })
        .staticProperty(
            "MD5_OBJECT",
            +[] {
                auto a = std::make_shared<ambrel::Array>();
                for (auto& m : CS::MD5_OBJECT) a->push(Value(m));
                return a;
            })
        // Not one of the settings: the launcher adds it when the shell
        // starts, so it must be writable from outside.
        .staticVariable("tavMotor", &tavMotor)
        .staticConstant("ALPHA_LAYER_FILTER", Value(ALPHA_LAYER_FILTER))
        .staticConstant("MD5_FILE_NAME", Value(MD5_FILE_NAME))
        .staticConstant("CORE_MODULE_NAME", Value(CORE_MODULE_NAME))
        .staticMethod("getUISourcePath", &CS::getUISourcePath)
        .staticMethod("getUIConfigZIPPath", &CS::getUIConfigZIPPath)
        .staticMethod("getUIConfigXMLPath", &CS::getUIConfigXMLPath)
        .staticMethod("getUISizeXMLPath", &CS::getUISizeXMLPath)
        .staticProperty("LanguagePath", &CS::LanguagePath)
        .staticProperty("newbieConfigPath", &CS::newbieConfigPath)
        .staticProperty("newGuildHelpPath", &CS::newGuildHelpPath)
        .staticMethod("getProjectSourcePath", &CS::getProjectSourcePath)
        .staticProperty("ZhanPath", &CS::ZhanPath)
        .staticProperty("AgentZhanPath", &CS::AgentZhanPath)
        .staticProperty("templatePath", &CS::templatePath)
        .staticMethod("getOuterCityMapsData", &CS::getOuterCityMapsData)
        .staticMethod("getOuterCityTilesData", &CS::getOuterCityTilesData)
        .staticMethod("mapNameMoviePath", &CS::mapNameMoviePath)
        .staticMethod("getBattleMapPath", &CS::getBattleMapPath)
        .staticMethod("getStoryMoviePath", &CS::getStoryMoviePath)
        .staticMethodRaw("getMD5FilePathByUrl",
                         [](const Args& a) { return Value(getMD5FilePathByUrl(ambrel::argAt(a, 0).toString())); })
        .staticMethodRaw("getMD5FileNameByFilePath",
                         [](const Args& a) { return Value(getMD5FileNameByFilePath(ambrel::argAt(a, 0).toString())); })
        .staticMethodRaw(
            "getUrlMd5",
            [](const Args& a) {
        // A null or undefined address is answered with empty text before any lookup, so it never
        // yields UNLISTED_MD5.
        const Value& url = ambrel::argAt(a, 0);
        return Value(url.isNullish() ? std::string() : getUrlMd5(url.toString()));
            })
        .staticMethodRaw("checkNeedAnalyzeMd5",
                         [](const Args& a) { return Value(checkNeedAnalyzeMd5(ambrel::argAt(a, 0).toString())); })
        .staticMethodRaw(
            "compareMD5",
            [](const Args& a) {
        auto bytes = ambrel::argAt(a, 0).as<ambrel::ByteArray>();
        // An argument that is not a ByteArray counts as a failed comparison instead of being
        // dereferenced.
        if (!bytes) return Value(false);
        const Value& md5 = ambrel::argAt(a, 1);
        return Value(compareMD5(*bytes, md5.isNullish() ? std::string() : md5.toString()));
            })
        .registerIn(domain);
}

} // namespace com::quillsen::ui
