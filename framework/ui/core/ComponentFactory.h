#pragma once
// The one builder of styled objects: components (registered under an id),
// custom objects, bitmaps from picture classes, per-state filter lists and
// plain UI classes by name, all from the definitions of its style store.
#include "framework/ui/core/ComponentModel.h"
#include "framework/ui/image/CustomBitmap.h"
#include "platform/core/Record.h"
#include "platform/display/Filters.h"
#include "platform/display/TextFormat.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace com::quillsen::ui {

class ComponentFactory;

// Only the factory can make one, so the one factory comes from Instance.
class ComponentFactoryEnforcer {
    friend class ComponentFactory;
    ComponentFactoryEnforcer() = default;
};

class ComponentFactory final : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.ComponentFactory";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* kNoGroups = "该实例没有分配组，请重载groups().";

    using FilterList = std::vector<std::shared_ptr<ambrel::BitmapFilter>>;

    explicit ComponentFactory(ComponentFactoryEnforcer);

    static const std::shared_ptr<ComponentFactory>& Instance();
    // A fresh process's factory for the next test: an empty store and
    // registry (the id counter goes on).
    static void resetForTests();

    void setup(const ambrel::util::XmlElement& sheet) { model_->addComponentSet(sheet); }
    // Malformed text raises the XML reader's error and reads nothing.
    void setup(std::string_view sheetText);
    ComponentModel& model() { return *model_; }
    const ComponentModelRef& modelRef() const { return model_; }

    static std::vector<std::string> parasArgs(std::string_view text);

    ambrel::ObjectRef creat(const std::string& stylename, const ambrel::Args& args = {});
    ambrel::ObjectRef creatComponentByStylename(const std::string& stylename, const ambrel::Args& args = {});
    ambrel::ObjectRef creatCustomObject(const std::string& stylename, const ambrel::Args& args = {});
    image::CustomBitmapRef creatBitmap(const std::string& classname);
    ambrel::BitmapDataRef creatBitmapData(const std::string& classname);
    ambrel::ObjectRef createComponentGroupByStylename(const std::string& stylename, bool manager = false,
                                                      const ambrel::Args& args = {});
    ambrel::ObjectRef getComponentByID(int id) const;
    void removeComponent(int id);
    std::vector<FilterList> creatFrameFilters(std::string_view filterString);
    FilterList creatFilters(std::string_view text);
    // The text formats of the store named in a comma list, one per item (none
    // for a name the store lacks or a set of another kind).
    std::vector<std::shared_ptr<ambrel::TextFormat>> creatTextFormats(std::string_view names);
    // The next id (1, 2, 3, ... for the life of the program, never reused).
    static int componentID();

    std::size_t registeredCount() const { return registry_.size(); }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    ambrel::util::XmlElement resolve(const std::string& stylename, bool custom);

    // What a component style comes to once resolved and checked: the style
    // element, its class and whether that class batches its changes. Kept
    // while the element has no edit, the store the same edition and the
    // class names resolve in the same domains.
    struct ComponentPlan {
        ambrel::util::XmlElement style;
        std::uint64_t styleEdits = 0;
        std::uint64_t storeEdition = 0;
        std::uint64_t domainEdition = 0;
        std::shared_ptr<ambrel::ApplicationDomain> domain;
        ambrel::ClassRef def;
        bool component = false;
        // The members a build reaches by name ("id", the batch), found for
        // the C++ type the class built the first time (its registered class).
        const std::type_info* builtType = nullptr;
        ambrel::ClassRef builtDef;
        const ambrel::PropertyDef* idProperty = nullptr;
        const ambrel::MethodDef* beginChanges = nullptr;
        const ambrel::MethodDef* commitChanges = nullptr;
    };
    ComponentPlan componentPlan(const std::string& stylename);
    bool stillHolds(const ComponentPlan& kept) const;
    bool hasKeptPlan(const std::string& stylename) const;
    std::vector<FilterList> readFrameFilters(std::string_view filterString);
    // Frame filter lists by their text, while the store keeps its edition.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    struct KeptFrameFilters {
        std::uint64_t storeEdition = 0;
        std::vector<FilterList> frames;
    };
    std::unordered_map<std::string, KeptFrameFilters, TextHash, std::equal_to<>> frameFilters_;
    struct KeptTextFormats {
        std::uint64_t storeEdition = 0;
        std::vector<std::shared_ptr<ambrel::TextFormat>> formats;
    };
    std::unordered_map<std::string, KeptTextFormats, TextHash, std::equal_to<>> textFormats_;
    std::unordered_map<std::string, ComponentPlan> componentPlans_;

    ComponentModelRef model_ = std::make_shared<ComponentModel>();
    // Objects by id in one table of slots, so registering one allocates
    // nothing: ids are handed out in order and spread over the slots alone.
    class Registry {
    public:
        void put(int id, ambrel::ObjectRef object);
        ambrel::ObjectRef find(int id) const;
        void erase(int id);
        std::size_t size() const { return size_; }

    private:
        // A slot given up keeps its place in the runs of the others until
        // the table is rebuilt.
        enum class State : unsigned char { Free, Used, GivenUp };
        struct Slot {
            int id = 0;
            State state = State::Free;
            ambrel::ObjectRef object;
        };
        std::size_t home(int id) const { return static_cast<unsigned>(id) & (slots_.size() - 1); }
        std::size_t slotOf(int id) const; // slots_.size() when absent
        void rebuild();
        std::vector<Slot> slots_;
        std::size_t size_ = 0, givenUp_ = 0;
    };
    // By id; every build adds one and every dispose takes one out.
    Registry registry_;
};

} // namespace com::quillsen::ui
