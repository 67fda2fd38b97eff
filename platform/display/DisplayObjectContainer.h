#pragma once
// A display object with children, drawn in order (the last on top). Adding
// and removing send "added" / "removed" (bubbling) to the child and the
// stage notices to every object of the moved subtree, synchronously.
#include "platform/display/InteractiveObject.h"

#include <memory>
#include <string>
#include <vector>

namespace ambrel {

class DisplayObjectContainer : public InteractiveObject {
public:
    // The name code reaches this class by; declareClass (in DisplayObjectContainer.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.display.DisplayObjectContainer";
    static ClassRef declareClass(ApplicationDomain& domain);

    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    // Re-adding a child of this container only moves it to the top.
    DisplayObjectRef addChild(const DisplayObjectRef& child);
    DisplayObjectRef addChildAt(const DisplayObjectRef& child, int index);
    DisplayObjectRef removeChild(const DisplayObjectRef& child);
    DisplayObjectRef removeChildAt(int index);
    // endIndex -1 (or beyond): to the last child.
    void removeChildren(int beginIndex = 0, int endIndex = 0x7fffffff);
    int getChildIndex(const DisplayObjectRef& child) const;
    void setChildIndex(const DisplayObjectRef& child, int index);
    void swapChildren(const DisplayObjectRef& a, const DisplayObjectRef& b);
    void swapChildrenAt(int a, int b);
    // True for the object itself and every descendant.
    bool contains(const DisplayObjectRef& child) const;
    bool contains(const DisplayObject* child) const;
    DisplayObjectRef getChildByName(const std::string& name) const;
    DisplayObjectRef getChildAt(int index) const;
    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<DisplayObjectRef>& children() const { return children_; }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }
    bool tabChildren() const { return tabChildren_; }
    void setTabChildren(bool v) { tabChildren_ = v; }

    // Every object below this one whose shape is under the stage point, from
    // the bottom up (as the runtime reports them).
    std::vector<DisplayObjectRef> getObjectsUnderPoint(Point stagePoint) const;

    Rectangle subtreeBounds(const Matrix& m, bool withStrokes) const override;
    DisplayObjectContainer* asContainer() override { return this; }
    const DisplayObjectContainer* asContainer() const override { return this; }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    void checkAddable(const DisplayObjectRef& child) const;
    void insertChild(const DisplayObjectRef& child, int index);
    void detachChild(const DisplayObjectRef& child);

    std::vector<DisplayObjectRef> children_;
    bool mouseChildren_ = true;
    bool tabChildren_ = true;
};

using DisplayObjectContainerRef = std::shared_ptr<DisplayObjectContainer>;

} // namespace ambrel
