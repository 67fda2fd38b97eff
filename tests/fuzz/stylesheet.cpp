// A style sheet as the component factory reads it, then every style it names
// built by name (components, custom objects, bitmaps, filter sets) and its
// filter texts read as filter lists; a sheet naming the wrong thing is an
// error for that style, never a crash.
#include "FuzzUi.h"

#include "framework/utils/ObjectUtils.h"
#include "platform/util/Errors.h"

#include <stdexcept>
#include <set>

using com::quillsen::ui::ComponentFactory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::uiClasses();
    fuzz::freshFactory();
    auto& factory = *ComponentFactory::Instance();
    std::optional<ambrel::util::Xml> doc;
    try {
        doc = ambrel::util::Xml::parse(fuzz::text(data, size));
        factory.setup(doc->root());
    } catch (const std::runtime_error&) {
        fuzz::freshFactory();
        return 0;
    }
    std::set<std::string> names;
    for (auto& e : doc->root().descendants()) {
        for (const char* attr : {"stylename", "resourceLink", "classname"})
            if (auto v = e.attribute(attr); v && names.size() < 64) names.insert(*v);
        for (const char* attr : {"filters", "filter", "args"}) {
            auto v = e.attribute(attr);
            if (!v) continue;
            try {
                (void)factory.creatFilters(*v);
                (void)factory.creatFrameFilters(*v);
            } catch (const std::runtime_error&) {
            }
            (void)ComponentFactory::parasArgs(*v);
        }
    }
    for (auto& name : names) {
        try {
            auto built = factory.creat(name);
            com::quillsen::utils::ObjectUtils::disposeObject(built);
        } catch (const std::runtime_error&) {
        }
        try {
            (void)factory.createComponentGroupByStylename(name);
        } catch (const std::runtime_error&) {
        }
    }
    fuzz::freshFactory();
    return 0;
}
