#include "framework/ui/core/StyleKinds.h"

#include "framework/utils/ClassUtils.h"
#include "framework/ui/geom/InnerRectangle.h"
#include "framework/ui/geom/OuterRectPos.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Filters.h"
#include "platform/display/TextFormat.h"
#include "platform/geom/GeomObjects.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace com::quillsen::ui {

namespace {
bool readUiKind(const ambrel::ClassDef& def) {
    for (const char* base :
         {ambrel::DisplayObject::kClassName, ambrel::BitmapData::kClassName, ambrel::BitmapFilter::kClassName,
          ambrel::TextFormat::kClassName, ambrel::PointObject::kClassName, ambrel::RectangleObject::kClassName,
          geom::InnerRectangle::kClassName, geom::OuterRectPos::kClassName})
        if (def.isSubclassOf(base)) return true;
    return false;
}

// A class's line of superclasses does not change once registered: each
// class is judged once. The definition is held weakly, so one made later at
// the same address is judged anew.
bool isUiKind(const ambrel::ClassRef& def) {
    struct Judged {
        std::weak_ptr<ambrel::ClassDef> def;
        bool uiKind;
    };
    constexpr std::size_t kKeptClasses = 512;
    thread_local std::unordered_map<const ambrel::ClassDef*, Judged> judged;
    if (auto it = judged.find(def.get()); it != judged.end()) {
        if (it->second.def.lock() == def) return it->second.uiKind;
        judged.erase(it);
    }
    const bool uiKind = readUiKind(*def);
    if (judged.size() >= kKeptClasses) judged.clear();
    judged.emplace(def.get(), Judged{def, uiKind});
    return uiKind;
}

// The platform's own classes live in the host's domain too; they are the
// only ones there a sheet may name.
bool isPlatformName(const std::string& qualifiedName) { return qualifiedName.rfind("flash.", 0) == 0; }
} // namespace

namespace {
void checkStyleKind(const std::string& className) {
    auto def = utils::ClassUtils::getDefinition(className);
    const auto& ui = utils::ClassUtils::uiSourceDomain();
    const auto& host = ui ? ui->parentDomain() : nullptr;
    const bool fromHost = host && host->hasDefinition(className) && !isPlatformName(def->qualifiedName());
    if (fromHost || !isUiKind(def))
        throw ambrel::ArgumentError("A style sheet cannot build " + className +
                                    ": it builds only display objects, pixel data, filters, text formats, points, "
                                    "rectangles and layout rules of the UI.");
}
} // namespace

StyleClass styleClassOf(const std::string& className) {
    struct Found {
        StyleClass found;
        std::uint64_t domainEdition;
        std::shared_ptr<ambrel::ApplicationDomain> domain;
    };
    constexpr std::size_t kKeptNames = 512;
    thread_local std::unordered_map<std::string, Found> kept;
    const auto& ui = utils::ClassUtils::uiSourceDomain();
    if (auto it = kept.find(className); it != kept.end()) {
        if (it->second.domainEdition == ambrel::ApplicationDomain::edition() && it->second.domain == ui)
            return it->second.found;
        kept.erase(it);
    }
    // A name that raises is not kept: it is looked up again next time.
    checkStyleKind(className);
    StyleClass found;
    found.def = utils::ClassUtils::getDefinition(className);
    found.picture = found.def->isSubclassOf(ambrel::BitmapData::kClassName);
    if (kept.size() >= kKeptNames) kept.clear();
    kept.emplace(className, Found{found, ambrel::ApplicationDomain::edition(), ui});
    return found;
}

void requireStyleKind(const std::string& className) { (void)styleClassOf(className); }

} // namespace com::quillsen::ui
