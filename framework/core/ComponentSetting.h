#pragma once
// The one all-static settings class of the resource and UI frameworks: the
// base addresses of resources, templates and web requests, the language
// folder, UI tuning values, the rules that turn a resource name into its
// address and the md5 tables filled from the resource check list. The game
// client runs in the same code domain and reaches all of it by name.
//
// Texts that have no value yet are empty. Each loaded module holds its own
// copy of these statics: other movies must go through the registered class.
#include "framework/core/Md5Table.h"

#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/util/Easing.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace com::quillsen::ui {

class ComponentSetting final {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.ComponentSetting";
    // Declares every field, constant and rule below, plus `tavMotor`, which
    // the launcher writes by name when the shell starts.
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    ComponentSetting() = delete;

    // --- addresses (written by the shell's start-up) ---
    static inline std::string LANGUAGE;
    static inline std::string REQUEST_PATH;
    static inline std::string TEMPLATE_PATH;
    static inline std::string RESOURCE_PATH;
    static inline std::string BACKUP_RESOURCE_PATH;
    static inline std::string VERTION_PATH;
    static inline std::string SITE;
    static inline bool STEAM = false;
    static inline double LOGIN_RND = std::numeric_limits<double>::quiet_NaN();
    static inline bool ISFROMHTTPS = false;
    static inline bool useStage3D = false;

    // --- hooks of the game client ---
    static inline ambrel::ObjectRef COMBOX_LIST_LAYER;
    static inline ambrel::FunctionRef storyMoviePathCall;            // () -> text
    static inline ambrel::FunctionRef ResloveConfigXMLPathCall;      // (name) -> text
    static inline ambrel::FunctionRef ResloveConfigZipPathCall;      // () -> text
    static inline ambrel::FunctionRef ResloveConfigUISourcePathCall; // (name) -> text

    // --- UI tuning ---
    static inline std::int32_t BUTTON_PRESS_START_TIME = 500; // ms before a held button repeats
    static inline std::int32_t BUTTON_PRESS_STEP_TIME = 100;  // ms between repeats
    static inline std::uint32_t DISPLACEMENT_OFFSET = 1;      // pixels a pressed button shifts
    static inline std::string BITMAPDATA_TAG_NAME = "bitmapData";
    static inline std::string BITMAP_TAG_NAME = "bitmap";
    static inline double COMBOBOX_HIDE_TIME = 0;   // seconds
    static inline double COMBOBOX_SHOW_TIME = 0.5; // seconds
    static inline ambrel::util::Ease COMBOBOX_HIDE_EASE_FUNCTION = ambrel::util::easing::sineIn;
    static inline ambrel::util::Ease COMBOBOX_SHOW_EASE_FUNCTION = ambrel::util::easing::sineInOut;
    static inline std::string SIMPLE_ALERT_STYLE = "SimpleAlert";
    static inline std::string FUNCTION_ALERT_STLE = "FunctionAlert";
    static inline std::string USEBINDPOINT_ALERT_STYLE = "UseBindPointAlertStyle";
    static inline std::string WITHCHOICE_ALERT_STYLE = "WithChoiceAlertStyle";
    static inline std::string CHATINVIE_ALERT_STYLE = "ChatInvieAlertStyle";
    static inline std::string SIMPLE_BITMAP_BUTTON_FILTER = "null,lightFilter,null,grayFilter";
    static inline std::int32_t ALERT_BUTTON_GAPE = 30;
    static inline std::int32_t SCROLL_UINT_INCREMENT = 1;
    static inline std::int32_t SCROLL_BLOCK_INCREMENT = 20;

    // --- md5 tables (filled once per run from the resource check list) ---
    // Keys in the queue's stored form: getMD5FilePathByUrl of the address.
    static inline Md5Table md5Dic;
    static inline Md5Table checkMD5;
    // The md5 of every file that carries the md5-tagged header.
    static inline std::vector<std::string> MD5_OBJECT;

    // Written from outside by name; undefined until then.
    static inline ambrel::Value tavMotor;

    static constexpr const char* ALPHA_LAYER_FILTER = "alphaLayerGilter";
    static constexpr const char* MD5_FILE_NAME = "resouececheck.sq";
    static constexpr const char* CORE_MODULE_NAME = "core.xml";
    // File extension of compiled movies on the resource server.
    static constexpr const char* MOVIE_EXTENSION = ".swf";
    // Version of a file that the md5 list does not name.
    static constexpr const char* UNLISTED_MD5 = "9wave";
    // Offset of the md5 text in a file with the md5-tagged header.
    static constexpr std::size_t HEADER_MD5_OFFSET = 5;

    // Mirror of DisplayLoader.isDebug (its setter writes it): in debug the
    // UI rules leave the resource base out.
    static inline bool debugPaths = false;

    // --- path rules ---
    static std::string getUISourcePath(const std::string& name);
    static std::string getUIConfigZIPPath();
    static std::string getUIConfigXMLPath(const std::string& name);
    static std::string getUISizeXMLPath();
    static std::string LanguagePath();
    static std::string newbieConfigPath();
    static std::string newGuildHelpPath();
    static std::string getProjectSourcePath(const std::string& name);
    static std::string ZhanPath();
    static std::string AgentZhanPath();
    static std::string templatePath();
    static std::string getOuterCityMapsData(const std::string& id);
    static std::string getOuterCityTilesData(const std::string& id);
    static std::string mapNameMoviePath(const std::string& id);
    static std::string getBattleMapPath(const std::string& id);
    static std::string getStoryMoviePath();

    // --- md5 operations ---
    // The text before the first "?", lower-cased: the queue's stored form.
    static std::string getMD5FilePathByUrl(std::string_view url);
    // The part of getMD5FilePathByUrl after its last "/".
    static std::string getMD5FileNameByFilePath(std::string_view url);
    // md5Dic of the stored form, "9wave" when unlisted, empty for an empty key.
    static std::string getUrlMd5(std::string_view url);
    static bool checkNeedAnalyzeMd5(std::string_view md5);
    // The md5-tagged header test: the UTF-8 bytes of md5 against the file's
    // bytes from offset 5; leaves the read position after them.
    static bool compareMD5(ambrel::ByteArray& bytes, std::string_view md5);

    // Back to the values before anything wrote them (tests, a fresh start).
    static void resetForTests();
};

} // namespace com::quillsen::ui
