/*
 * Keeps two weak lists of the children that asked for a ground, one list per kind, and works out
 * the grounds' places from them again whenever a child is added or leaves the stage. Adding runs
 * through destinationOf and addToContainer, which a subclass can override to send children
 * elsewhere. A removed-from-stage listener put on the added child undoes its list entries and its
 * centring choice in LayerManager. Stage resizes read that choice back to decide which children to
 * move.
 */
#include "framework/ui/layer/SpriteLayer.h"

#include "framework/core/StageReferance.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/LayerPlacement.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Event.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"

#include <algorithm>

namespace com::quillsen::ui::core {

using ambrel::DisplayObjectRef;
using ambrel::Event;
using ambrel::Function;
using ambrel::MouseEvent;
using toplevel::StageReferance;

namespace {

// Callers erase before they push, so a child that asks again moves to the back instead of being
// listed twice. Expired entries are dropped on the way.
void eraseFrom(std::vector<std::weak_ptr<ambrel::DisplayObject>>& list, const ambrel::DisplayObject* child) {
    std::erase_if(list, [&](const std::weak_ptr<ambrel::DisplayObject>& w) {
        auto p = w.lock();
        return !p || p.get() == child;
    });
}

} // namespace

SpriteLayer::SpriteLayer(bool mouseEnable) { setMouseEnabled(mouseEnable); }

SpriteLayer::~SpriteLayer() = default;

// Runs once construction is over, when a virtual call reaches a subclass's own version. Without a
// stage no resize listener is added.
void SpriteLayer::start() {
    if (auto& stage = StageReferance::stage()) {
        stage->addEventListener(Event::RESIZE, Function::bind(self<SpriteLayer>(), &SpriteLayer::onStageResize));
        listenedStage_ = stage;
    }
    onResize();
}

void SpriteLayer::addTolayer(const DisplayObjectRef& child, int blockGound, int containerType) {
    if (!child) return;
    auto keep = child;
    // A child coming from elsewhere leaves its old place first, so that its
    // old layer forgets it before this one records anything about it.
    auto dest = destinationOf(containerType);
    // A child already in its destination is not removed, since its leaving would make onChildLeave
    // drop its ground request and centring choice.
    if (auto old = child->parent(); old && old != dest) old->removeChild(child);

    if (!takesGrounds()) blockGound = LayerManager::NONE_BLOCKGOUND;
    if (blockGound == LayerManager::BLCAK_BLOCKGOUND) {
        eraseFrom(blackList_, child.get());
        blackList_.push_back(child);
    } else if (blockGound == LayerManager::ALPHA_BLOCKGOUND) {
        eraseFrom(alphaList_, child.get());
        alphaList_.push_back(child);
    }
    auto me = self<SpriteLayer>();
    child->addEventListener(Event::REMOVED_FROM_STAGE, Function::bind(me, &SpriteLayer::onChildLeave));
    // The flag is read only here, so changing it later does not affect children already added.
    if (autoClickTotop_) child->addEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &SpriteLayer::onChildDown));
    addToContainer(child, containerType);
    // Must follow the adding: a ground's index is looked up from the child's place in this layer.
    arrangeGrounds();
}

ambrel::DisplayObjectContainerRef SpriteLayer::destinationOf(int) { return self<SpriteLayer>(); }

void SpriteLayer::addToContainer(const DisplayObjectRef& child, int) { addChild(child); }

DisplayObjectRef SpriteLayer::latest(const std::vector<std::weak_ptr<ambrel::DisplayObject>>& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto p = it->lock()) return p;
    return nullptr;
}

ambrel::SpriteRef SpriteLayer::makeGround(double alpha) {
    auto ground = std::make_shared<ambrel::Sprite>();
    double w = 0, h = 0;
    if (auto& stage = StageReferance::stage()) {
        w = stage->stageWidth();
        h = stage->stageHeight();
    }
    ground->graphics()->beginFill(0x000000, alpha);
    // Reaches 1000 pixels past the stage on the left and right and 500 above and below: a 1000 by
    // 600 stage gives 3000 by 1600. The size is read when the ground is made.
    ground->graphics()->drawRect(-1000, -500, w + 2000, h + 1000);
    ground->graphics()->endFill();
    auto me = self<SpriteLayer>();
    // Comparing doubles exactly works because arrangeGrounds passes the constant itself, not a
    // computed value.
    if (alpha == kGroundAlphaBlack) {
        ground->addEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &SpriteLayer::onBlackDown));
    } else {
        ground->addEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &SpriteLayer::onAlphaDown));
        ground->addEventListener(MouseEvent::MOUSE_UP, Function::bind(me, &SpriteLayer::onAlphaUp));
    }
    return ground;
}

// Takes off the handlers of both kinds, as it is not told which ground it has. The reference is
// the layer's own field, so the reset makes the next arrangeGrounds build a new ground if one is
// wanted.
void SpriteLayer::releaseGround(ambrel::SpriteRef& ground) {
    if (!ground) return;
    auto me = self<SpriteLayer>();
    ground->graphics()->clear();
    ground->removeEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &SpriteLayer::onBlackDown));
    ground->removeEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &SpriteLayer::onAlphaDown));
    ground->removeEventListener(MouseEvent::MOUSE_UP, Function::bind(me, &SpriteLayer::onAlphaUp));
    if (auto p = ground->parent()) p->removeChild(ground);
    ground.reset();
}

void SpriteLayer::arrangeGrounds() {
    // Both grounds come out first so that neither shifts the indices. With children A, B, C and B
    // asking for black, B is at 1, the ground goes in at 1 and B moves to 2. The alpha index is
    // looked up after that, so a child in both lists has black lowest, then alpha, then itself.
    if (blackGround_)
        if (auto p = blackGround_->parent()) p->removeChild(blackGround_);
    if (alphaGround_)
        if (auto p = alphaGround_->parent()) p->removeChild(alphaGround_);
    auto place =
        [this](const std::vector<std::weak_ptr<ambrel::DisplayObject>>& list, ambrel::SpriteRef& ground, double alpha) {
        auto last = latest(list);
        // Only a child of this layer itself can have a ground under it.
        int index = last && last->parentObject() == this ? getChildIndex(last) : -1;
        // Reached when no living child asked, or when the latest one is not a direct child of this
        // layer.
        if (index < 0) {
            releaseGround(ground);
            return;
        }
        if (!ground) ground = makeGround(alpha);
        addChildAt(ground, index);
    };
    place(blackList_, blackGround_, kGroundAlphaBlack);
    place(alphaList_, alphaGround_, kGroundAlphaInvisible);
}

void SpriteLayer::onChildLeave(Event& e) {
    auto child = std::dynamic_pointer_cast<ambrel::DisplayObject>(e.currentTarget());
    // The notice reaches every object of the leaving subtree; only the
    // child's own counts here.
    if (!child || e.target() != e.currentTarget()) return;
    auto me = self<SpriteLayer>();
    child->removeEventListener(Event::REMOVED_FROM_STAGE, Function::bind(me, &SpriteLayer::onChildLeave));
    child->removeEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &SpriteLayer::onChildDown));
    // The entries must go before arrangeGrounds runs, or a ground could be placed under the
    // leaving child again.
    eraseFrom(blackList_, child.get());
    eraseFrom(alphaList_, child.get());
    LayerManager::Instance()->eraseSetting(*child);
    arrangeGrounds();
}

// Adding a child again moves it to the end of the child list: A, B, C becomes B, C, A when A is
// pressed.
void SpriteLayer::onChildDown(MouseEvent& e) {
    auto child = std::dynamic_pointer_cast<ambrel::DisplayObject>(e.currentTarget());
    if (child) addToContainer(child, 0);
}

void SpriteLayer::onBlackDown(MouseEvent& e) {
    if (auto stage = this->stage()) stage->setFocus(latest(blackList_));
    // The press ends here, whereas onAlphaDown lets it travel on to further listeners.
    e.stopImmediatePropagation();
}

void SpriteLayer::onAlphaDown(MouseEvent&) {
    if (auto stage = this->stage()) stage->setFocus(latest(alphaList_));
}

void SpriteLayer::onAlphaUp(MouseEvent&) {
    // Replaces the whole filter list with an empty one, whoever set the filters.
    if (auto child = latest(alphaList_)) child->setFilters({});
}

void SpriteLayer::onStageResize(Event&) { onResize(); }

void SpriteLayer::onResize() {
    auto manager = LayerManager::Instance();
    // Walks a copy, so a change to the child list during the loop cannot break it; the parent
    // check skips children that have left meanwhile.
    for (auto& child : std::vector<DisplayObjectRef>(children())) {
        if (!child || child->parentObject() != this || !manager->keepsCentred(*child)) continue;
        // On a stage 1000 wide, a child 300 wide goes to x 350, and one 1200 wide to -100,
        // overhanging both sides equally.
        placeX(*child, (StageReferance::stageWidth() - utils::ObjectUtils::getObjectWidth(child)) / 2);
        placeY(*child, (StageReferance::stageHeight() - utils::ObjectUtils::getObjectHeight(child)) / 2);
    }
}

ambrel::ClassRef SpriteLayer::declareClass(ambrel::ApplicationDomain& domain) {
    using L = SpriteLayer;
    // The factory goes through create so that an object made by class name also gets its start
    // call.
    return ambrel::ClassBuilder<SpriteLayer>(kClassName)
        .base(ambrel::Sprite::kClassName)
        .factory([](const ambrel::Args& a) { return create<SpriteLayer>(ambrel::argAt(a, 0).toBoolean()); }, 1)
        .methodRaw(
            "addTolayer",
            [](L& l, const ambrel::Args& a) {
        l.addTolayer(ambrel::argAt(a, 0).as<ambrel::DisplayObject>(), ambrel::argAt(a, 1).toInt32(),
                     ambrel::argAt(a, 2).toInt32());
        return ambrel::Value();
            })
        .property("autoClickTotop", &L::autoClickTotop, &L::setAutoClickTotop)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::core
