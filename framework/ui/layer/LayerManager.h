#pragma once
// The shell's ten display layers, the placing of objects into them (centred,
// kept centred, over a modal ground, faded in), the menu layer that closes on
// presses elsewhere, and the fitting of centred windows to the game area by
// the window-scale preference. One instance, reached through Instance; the
// launcher and the game client reach it by its qualified name.
#include "platform/core/Object.h"
#include "platform/core/Record.h"
#include "platform/core/Value.h"
#include "platform/display/DisplayObject.h"
#include "platform/geom/GeomObjects.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ambrel {
class Event;
class MouseEvent;
class Stage;
} // namespace ambrel

namespace com::quillsen::ui {

namespace core {
class Component;
class SpriteLayer;
} // namespace core

class LayerManager : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.LayerManager";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr int STAGE_TOP_LAYER = 0;
    static constexpr int STAGE_DYANMIC_LAYER = 1;
    static constexpr int GAME_TOP_LAYER = 2;
    static constexpr int GAME_DYNAMIC_LAYER = 3;
    static constexpr int GAME_UI_LAYER = 4;
    static constexpr int GAME_BASE_LAYER = 5;
    static constexpr int GAME_BOTTOM_LAYER = 6;
    static constexpr int GAME_MENU_LAYER = 7;
    static constexpr int STAGE_BOTTOM_LAYER = 8;
    static constexpr int GAME_DYNAMIC_LAYER2 = 9;
    static constexpr int kLayerCount = 10;

    static constexpr int NONE_BLOCKGOUND = 0;
    static constexpr int BLCAK_BLOCKGOUND = 1;
    static constexpr int ALPHA_BLOCKGOUND = 2;
    static constexpr int SMALL_TO_BIG = 1;

    static constexpr const char* kPrefsName = "tavenmoor_prefs";
    static constexpr const char* kPrefsPath = "/";
    static constexpr const char* kPrefsKey = "janelaEscala";
    static constexpr const char* kFullScreenGroup = "FULL_SCREEN_FRAME";
    static constexpr double kScaleMin = 0.7, kScaleMax = 1.5;

    static const std::shared_ptr<LayerManager>& Instance();
    // True once Instance made the manager.
    static bool exists();
    // A fresh manager and an unread preference (tests).
    static void resetForTests();

    static double janelaEscala();
    static void setJanelaEscala(double value);
    // The window scale for a natural size against the current game area.
    static double tavEscala(double w, double h);

    LayerManager() = default;
    ~LayerManager() override;

    void setup(const std::shared_ptr<ambrel::Stage>& stage);
    // Type 7 empties the menu layer before it is handed out.
    std::shared_ptr<core::SpriteLayer> getLayerByType(int type);

    void cleanLayerByType(int type);
    void clearGameMenuLayer();
    void clearnStageDynamic();
    void cleanGameTop();
    void clearnGameDynamic();

    void addToLayer(const ambrel::DisplayObjectRef& object, int type, bool center = false, bool keepCentred = false,
                    int blockGound = NONE_BLOCKGOUND, int containerType = 0, bool useVisibleSize = false, int fade = 0);
    void addToSpecial(const ambrel::DisplayObjectRef& object, int type, bool unused = false, bool keepCentred = false,
                      int align = -1, double offsetX = 0, double offsetY = 0, int blockGound = NONE_BLOCKGOUND,
                      bool useVisibleSize = false);
    void addTolayerRelated(const ambrel::DisplayObjectRef& first, const ambrel::DisplayObjectRef& second, int type,
                           bool unused1 = true, bool unused2 = false, int blockGound = NONE_BLOCKGOUND, int gap = 35);

    // Which objects their layer keeps centred on stage resizes, by object
    // identity (identities are never reused).
    const std::unordered_map<std::uint64_t, bool>& settingMap() const { return settingMap_; }
    // The same map as code reaching the manager by name reads it: one
    // record {object, keepCentred} per entry whose object is still alive.
    ambrel::ArrayRef settingMapEntries() const;
    void setSetting(const ambrel::DisplayObject& object, bool keepCentred);
    void eraseSetting(const ambrel::DisplayObject& object);
    bool keepsCentred(const ambrel::DisplayObject& object) const;

    // Kept for the game client; the framework does not use them.
    std::shared_ptr<core::Component> mutiContainer;
    ambrel::Value clickPos{std::make_shared<ambrel::PointObject>()};

    // What fitting knows of an object (tests and the gallery).
    struct FitRecord {
        std::weak_ptr<ambrel::DisplayObject> object;
        double naturalWidth = 0, naturalHeight = 0;
        bool scaled = false;
    };
    std::optional<FitRecord> fitRecordOf(const ambrel::DisplayObject& object) const;
    std::vector<ambrel::DisplayObjectRef> openWindows() const;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    struct Measure {
        double width = 0, height = 0;
        double naturalWidth = 0, naturalHeight = 0;
    };
    std::shared_ptr<core::SpriteLayer> layerAt(int type) const;
    Measure measure(const ambrel::DisplayObjectRef& object, bool useVisibleSize, bool toNatural) const;
    void tavEncaixa(const ambrel::DisplayObjectRef& object, const Measure& m);
    void tavAplica(const ambrel::DisplayObjectRef& object, FitRecord& record, double s);
    void tavRedimensiona();
    void fitPending(const ambrel::DisplayObjectRef& object);
    void onStageDown(ambrel::MouseEvent& e);
    void onRefit(ambrel::Event& e);
    void onArrive(ambrel::Event& e);
    void onWaitResize(ambrel::Event& e);
    void stopWaiting();

    std::array<std::shared_ptr<core::SpriteLayer>, kLayerCount> layers_{};
    std::weak_ptr<ambrel::Stage> stage_;
    std::unordered_map<std::uint64_t, bool> settingMap_;
    // The objects of settingMap_, held weakly: the map never keeps one alive.
    std::unordered_map<std::uint64_t, std::weak_ptr<const ambrel::Object>> settingObjects_;
    std::unordered_map<std::uint64_t, bool> pendingChoice_;
    std::vector<std::weak_ptr<ambrel::DisplayObject>> pendingList_;
    bool waiting_ = false;
    std::unordered_map<std::uint64_t, FitRecord> fitRecords_;
    std::vector<std::weak_ptr<ambrel::DisplayObject>> openList_;
};

} // namespace com::quillsen::ui
