#pragma once
// A fresh framework in the application's domain, with a few classes a game
// module would bring (a picture, a panel, grouped windows).
#include "framework/ui/core/Component.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/core/ComponentGroupManager.h"
#include "framework/ui/image/CustomBitmap.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "tests/support/FrameworkTest.h"

#include <string>

namespace styletest {

using namespace ambrel;
using com::quillsen::instance::ComponentGroupManager;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::core::Component;

// A picture class of a module: its size is its own, whatever it is given.
class IconPicture : public BitmapData {
public:
    IconPicture() : BitmapData(10, 8, true, 0xFF00FF00) {}
};

// A custom display of a module, with one property of its own.
class Panel : public Sprite {
public:
    int index = 0;
};

// A window that belongs to the groups its style names.
class GroupedWindow : public Component {
public:
    std::string groupList;
    ArrayRef groups() const override {
        auto list = std::make_shared<Array>();
        std::size_t start = 0;
        while (!groupList.empty()) {
            auto bar = groupList.find('|', start);
            list->push(Value(groupList.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        return list;
    }
    void setGroupList(const std::string& v) { groupList = v; }
    const std::string& groupListValue() const { return groupList; }
};

// A component whose back is built by style name when the property is set,
// as buttons and frames build their parts.
// A bitmap class of a sheet's bitmap entry: it makes its own picture.
class GemBitmap : public com::quillsen::ui::image::CustomBitmap {
public:
    GemBitmap() : CustomBitmap(std::make_shared<IconPicture>()) {}
};

class Backed : public Component {
public:
    std::string back;
    const std::string& backStyle() const { return back; }
    void setBackStyle(const std::string& v) {
        back = v;
        ComponentFactory::Instance()->creat(v);
    }
};

inline void declareModuleClasses(ApplicationDomain& d) {
    ClassBuilder<Object>("asset.test.Icon")
        .base(BitmapData::kClassName)
        .factory([](const Args&) -> ObjectRef { return std::make_shared<IconPicture>(); }, 2)
        .registerIn(d);
    ClassBuilder<Panel>("test.Panel")
        .base(Sprite::kClassName)
        .factory([](const Args&) { return std::make_shared<Panel>(); })
        .variable("index", &Panel::index)
        .registerIn(d);
    ClassBuilder<GroupedWindow>("test.GroupedWindow")
        .base(Component::kClassName)
        .factory([](const Args&) { return Component::create<GroupedWindow>(); })
        .property("groupList", &GroupedWindow::groupListValue, &GroupedWindow::setGroupList)
        .registerIn(d);
    ClassBuilder<GemBitmap>("test.GemBitmap")
        .base(com::quillsen::ui::image::CustomBitmap::kClassName)
        .factory([](const Args&) { return std::make_shared<GemBitmap>(); })
        .registerIn(d);
    ClassBuilder<Backed>("test.Backed")
        .base(Component::kClassName)
        .factory([](const Args&) { return Component::create<Backed>(); })
        .property("backStyle", &Backed::backStyle, &Backed::setBackStyle)
        .registerIn(d);
}

class StyleTest : public testsupport::FrameworkTest {
protected:
    void SetUp() override { declareModuleClasses(*domain); }
    ComponentFactory& factory() { return *ComponentFactory::Instance(); }
};

} // namespace styletest
