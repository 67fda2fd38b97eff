#pragma once
// Finding display objects in a tree by name, for tests that drive a scene.
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"

namespace ambrel::testsupport {

// The first object named `name` at or below `root`, depth first.
inline DisplayObjectRef named(const DisplayObjectRef& root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(root))
        for (int i = 0; i < c->numChildren(); ++i)
            if (auto found = named(c->getChildAt(i), name)) return found;
    return nullptr;
}

} // namespace ambrel::testsupport
