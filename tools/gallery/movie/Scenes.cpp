/*
 * Links the scenes to the gallery program: scenes() gathers every area's scenes into one list,
 * Driver turns each request into a call of a named function in the record it was given, and num
 * and label serve the scenes' messages and captions.
 */
#include "Scenes.h"

#include "GalleryParts.h"

#include "platform/core/Function.h"
#include "platform/core/Value.h"

namespace gallery {

// The name is looked up anew on each call. A null record ends in the same SceneFailure as a name
// that yields no function.
ambrel::Value Driver::call(const std::string& name, const ambrel::Args& args) {
    auto fn = functions_ ? functions_->get(name).toFunction() : nullptr;
    if (!fn) throw SceneFailure("the gallery program offers no \"" + name + "\"");
    return fn->call(args);
}

std::vector<std::string> Driver::serverRequests() {
    std::vector<std::string> out;
    // A reply that is not an array gives an empty list, not a failure.
    if (auto list = call("serverRequests", {}).as<ambrel::Array>())
        for (std::size_t i = 0; i < list->length(); ++i) out.push_back(list->at(i).toString());
    return out;
}

const std::vector<Scene>& scenes() {
    // Built once, on the first call; the order of the add calls is the running order.
    static const std::vector<Scene> all = [] {
        std::vector<Scene> v;
        addLayerScenes(v);
        addImageScenes(v);
        addButtonScenes(v);
        addFrameScenes(v);
        addTipScenes(v);
        addUtilsScenes(v);
        return v;
    }();
    return all;
}

std::string num(double v) { return ambrel::numberToString(v); }

void label(SceneContext& s, const std::string& text, double x, double y, double w, double size, std::uint32_t color) {
    auto c = caption(text, size, color, w);
    c->setX(x);
    c->setY(y);
    s.board->addChild(c);
}

} // namespace gallery
