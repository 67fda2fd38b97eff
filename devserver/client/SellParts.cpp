/*
 * Builds the scene in which items of a bag are sold, and registers the classes through which that
 * scene can be reached by name. Three single instances hold the shared state: BagHelper the sell
 * mode and the bag's frame, PlayerManager the player with his gold, and MessageTipManager the tip
 * line. buildSellScene resets the player and the sell mode, then connects buttons and labels to
 * them. A "SELL_GOODS" event on the helper runs its sell(), which adds the gold, clears the cell
 * and calls `changed`, and that rewrites the status line.
 */
#include "devserver/client/SellParts.h"

#include "devserver/client/Bag.h"
#include "devserver/client/ClientSupport.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayEvents.h"

#include <cmath>

namespace brevan {

using ambrel::Args;
using ambrel::Value;

namespace {

// The player's data, with its fields registered as variables under their own names. buildSellScene
// overwrites the name, id and gold in place and leaves `job` alone, so whoever already holds this
// object sees the new values.
class PlayerInfo : public ambrel::Object {
public:
    static constexpr const char* kClassName = "brevan.data.PlayerInfo";
    std::string nickName;
    double userId = 0;
    double job = 1;
    double gold = 0;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<PlayerInfo>(kClassName)
            .variable("nickName", &PlayerInfo::nickName)
            .variable("userId", &PlayerInfo::userId)
            .variable("job", &PlayerInfo::job)
            .variable("gold", &PlayerInfo::gold)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// A step between manager and data that lets the path currentPlayerModel.playerInfo be followed by
// name. The property is registered with a getter only.
class PlayerModel : public ambrel::Object {
public:
    static constexpr const char* kClassName = "brevan.data.PlayerModel";
    std::shared_ptr<PlayerInfo> info = std::make_shared<PlayerInfo>();
    ambrel::ObjectRef playerInfo() const { return info; }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<PlayerModel>(kClassName).property("playerInfo", &PlayerModel::playerInfo).registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

class PlayerManager : public ambrel::Object {
public:
    static constexpr const char* kClassName = "brevan.manager.PlayerManager";
    // Created on first use and kept until the program ends; C++ guarantees that a static local is
    // initialised once. The native code here and the registered "instance" property get the same
    // object.
    static const std::shared_ptr<PlayerManager>& instance() {
        static auto one = std::make_shared<PlayerManager>();
        return one;
    }
    std::shared_ptr<PlayerModel> model = std::make_shared<PlayerModel>();
    ambrel::ObjectRef currentPlayerModel() const { return model; }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<PlayerManager>(kClassName)
            .staticProperty(
                "instance", +[]() -> std::shared_ptr<PlayerManager> { return instance(); })
            .property("currentPlayerModel", &PlayerManager::currentPlayerModel)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

#ifndef AMBREL_CLIENT_NO_BAG_EVENT
// Carries the item to sell in `info`. The class can be left out by the macro, together with its
// registration below. BagHelper does not depend on it: it listens for the plain string
// "SELL_GOODS" and reads "info" by name.
class BagEvent : public ambrel::Event {
public:
    static constexpr const char* kClassName = "bag.events.BagEvent";
    static constexpr const char* SELL_GOODS = "SELL_GOODS";
    BagEvent(std::string type, ambrel::ObjectRef info) : Event(std::move(type)), info(std::move(info)) {}
    ambrel::ObjectRef info;
    ambrel::ObjectRef infoObject() const { return info; }
    std::string typeText() const { return type(); }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<BagEvent>(kClassName)
            .base("flash.events.Event")
            .factory(
                [](const Args& a) {
                    // The factory takes the arguments in the order type, then item.
                    return std::make_shared<BagEvent>(ambrel::argAt(a, 0).toString(), ambrel::argAt(a, 1).toObject());
                },
                2)
            .staticConstant("SELL_GOODS", Value(SELL_GOODS))
            .property("type", &BagEvent::typeText)
            .property("info", &BagEvent::infoObject)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};
#endif

// The bag's state of the scene: selling or not, and its frame. It sells once
// on its own "SELL_GOODS": the item's cell empties and the gold grows.
class BagHelper : public ambrel::EventDispatcher {
public:
    static constexpr const char* kClassName = "bag.helper.BagHelper";
    static const std::shared_ptr<BagHelper>& instance() {
        // The helper is wired to its own event when it is created, so the listener is attached
        // exactly once.
        static auto one = [] {
            auto h = std::make_shared<BagHelper>();
            // The helper stores this listener. A strong pointer in it would make the helper own
            // itself, so it holds a weak one and locks it for each call.
            std::weak_ptr<BagHelper> weak = h;
            h->addEventListener("SELL_GOODS", ambrel::Function::make([weak](const Args& a) -> Value {
                                    if (auto self = weak.lock()) self->sell(ambrel::argAt(a, 0).toObject());
                                    return Value();
                                }));
            return h;
        }();
        return one;
    }
    bool isSelling = false;
    // Null until the first click on "bolsa" builds the frame; until then sell() does nothing.
    std::shared_ptr<BagFrame> frame;
    // Called after a completed sale, once gold and cell have changed. It may be empty, so it is
    // tested before the call.
    std::function<void()> changed;

    // Sells the whole stack named by the event. An event whose "info" is missing or is not a
    // BagItemData is ignored, as is an item that no cell holds.
    void sell(const ambrel::ObjectRef& event) {
        auto info = std::dynamic_pointer_cast<BagItemData>(ambrel::getMember(event, "info").toObject());
        if (!info || !frame) return;
        for (const auto& cell : frame->cells()) {
            // Items are compared by identity, not by content, so of two equal stacks only the one
            // named in the event is sold.
            if (cell->data != info) continue;
            // Price and count are each cut to whole numbers before multiplying: 2.9 and 3.5 give 2
            // * 3 = 6, where cutting the product would give 10.
            const double gold = std::trunc(info->item.price) * std::trunc(info->item.count);
            PlayerManager::instance()->model->info->gold += gold;
            ambrel::util::trace("[brevan] vendido tpl=" + std::to_string(info->item.templateId) +
                                " ouro=" + ambrel::numberToString(PlayerManager::instance()->model->info->gold));
            // The cell is emptied before `changed` runs, so the callback sees the state after the
            // sale. The return then ends the loop at the first match.
            cell->clear();
            if (changed) changed();
            return;
        }
    }

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<BagHelper>(kClassName)
            .base(ambrel::EventDispatcher::kClassName)
            .staticProperty(
                "instance", +[]() -> std::shared_ptr<BagHelper> { return instance(); })
            .variable("isSelling", &BagHelper::isSelling)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// Only a holder for one static function. It is registered on the plain Object type because no
// instance of it carries anything.
class GoodsCheck {
public:
    static constexpr const char* kClassName = "bag.helper.GoodsCheck";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        // getSellGold returns the "price" member of its first argument as it stands, without the
        // count and without the rounding that sell() does.
        return ambrel::ClassBuilder<ambrel::Object>(kClassName)
            .staticMethodRaw("getSellGold",
                             [](const Args& a) { return ambrel::getMember(ambrel::argAt(a, 0).toObject(), "price"); })
            .registerIn(domain);
    }
};

// The client's tip line: the last text shown, in the scene above the bag.
class MessageTipManager : public ambrel::Object {
public:
    static constexpr const char* kClassName = "brevan.view.tips.MessageTipManager";
    static const std::shared_ptr<MessageTipManager>& instance() {
        static auto one = std::make_shared<MessageTipManager>();
        return one;
    }
    // The field of the current scene, set by buildSellScene. While it is null, show() still
    // records and traces the text.
    ambrel::TextFieldRef line;
    std::string last;
    void show(const std::string& text) {
        last = text;
        ambrel::util::trace("[brevan] dica: " + text);
        if (line) line->setText(text);
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        // Here "instance" is registered as a static method, so it has to be called, unlike the
        // static properties of the same name on PlayerManager and BagHelper.
        return ambrel::ClassBuilder<MessageTipManager>(kClassName)
            .staticMethodRaw("instance", [](const Args&) { return Value(ambrel::ObjectRef(instance())); })
            .method("show", &MessageTipManager::show)
            .variable("last", &MessageTipManager::last)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// The text is centred within its field, so a label placed in the middle of the design area keeps
// its text centred whatever its length.
ambrel::TextFormat lineFormat(double size, std::uint32_t colour) {
    ambrel::TextFormat f;
    f.font = "_sans";
    f.size = size;
    f.color = colour;
    f.align = std::string("center");
    return f;
}

// Looks the manager up afresh on each call, so one that is registered later is still found. The
// result is null both when the class is missing and when reading its instance throws, because
// guarded() swallows the exception and `m` stays null.
ambrel::ObjectRef pageManager() {
    auto cls = lookup("manager.ExternalInterfaceManager");
    if (!cls) return nullptr;
    ambrel::ObjectRef m;
    guarded("page bridge", [&] { m = cls->getStatic("instance").toObject(); });
    return m;
}

// The scene's listeners on the page bridge, kept while the client runs.
std::vector<ambrel::FunctionRef>& soundListeners() {
    static std::vector<ambrel::FunctionRef> list;
    return list;
}

std::vector<BagItem> sellItems() {
    // Sellable; worth nothing; jewelled and locked; locked.
    return {{"Poção", 3101, 5, 3, false, false},
            {"Pena", 3102, 5, 0, false, false},
            {"Anel", 3103, 40, 1, true, true},
            {"Elmo", 3104, 25, 1, false, true}};
}

} // namespace

// Fills `content` with the scene and connects it to the single instances. Those outlive any one
// scene, so their values are reset here first.
void buildSellScene(ambrel::Sprite& content, const SellScene& scene) {
    auto player = PlayerManager::instance()->model->info;
    player->nickName = scene.nick;
    player->userId = scene.userId;
    player->gold = 0;
    auto helper = BagHelper::instance();
    helper->isSelling = false;

    // The bar: three buttons at the top of the design area.
    auto bolsa = sceneButton("bolsa", "Bolsa");
    auto vender = sceneButton("vender", "Vender");
    auto sair = sceneButton("sair", "Sair");
    // The three buttons of 150 and two gaps of 16 take 482. In a design width of 1000 that leaves
    // 259 on each side, with buttons at 259, 425 and 591.
    const double top = 20, gap = 16, left = (scene.designW - 3 * 150 - 2 * gap) / 2;
    bolsa->setX(left);
    vender->setX(left + 150 + gap);
    sair->setX(left + 2 * (150 + gap));
    for (auto* b : {&bolsa, &vender, &sair}) {
        (*b)->setY(top);
        content.addChild(*b);
    }
    auto state = label("", lineFormat(15, 0xffd36a), 600, 24);
    state->setName("estadoBolsa");
    state->setX((scene.designW - 600) / 2);
    state->setY(72);
    content.addChild(state);
    auto tip = label("", lineFormat(16, 0xff9a70), 600, 26);
    tip->setName("dica");
    tip->setX((scene.designW - 600) / 2);
    tip->setY(98);
    content.addChild(tip);
    // The tip manager writes into this scene's field from now on, and its last text is cleared so
    // that an earlier one is not read as new.
    MessageTipManager::instance()->line = tip;
    MessageTipManager::instance()->last.clear();

    auto sound = label("Som: ligado", lineFormat(13, 0x9ab0c0), 160, 22);
    sound->setName("som");
    sound->setX(scene.designW - 180);
    sound->setY(28);
    content.addChild(sound);
    // Without the page bridge the label keeps its starting text and no game entry is reported; the
    // rest of the scene is built all the same.
    if (auto page = pageManager()) {
        soundListeners().clear();
        std::weak_ptr<ambrel::TextField> weakSound = sound;
        for (bool on : {false, true}) {
            // Each of the two listeners carries its own `on` and holds the label weakly, so it
            // does nothing once the label is gone.
            auto fn = ambrel::Function::make([weakSound, on](const Args&) -> Value {
                if (auto s = weakSound.lock()) s->setText(on ? "Som: ligado" : "Som: desligado");
                return Value();
            });
            soundListeners().push_back(fn);
            // The shell's manager is an event source of the one platform.
            if (auto source = std::dynamic_pointer_cast<ambrel::EventDispatcher>(page))
                source->addEventListener(on ? "SOUND_ON" : "SOUND_OFF", fn);
        }
        // Comes after the listeners are attached, so a sound event raised during this call is not
        // missed. The guard keeps a missing member from stopping the rest of the build.
        guarded("enter game event", [&] {
            ambrel::callMember(page, "setEnterGameEvent", {Value(scene.site), Value(scene.nick)});
        });
    }

    std::weak_ptr<ambrel::TextField> weakState = state;
    // Rewrites the status line from the current sell mode and gold. It keeps only a weak hold on
    // the label and fetches the rest when it runs, so it never shows stale values.
    auto refresh = [weakState] {
        auto s = weakState.lock();
        if (!s) return;
        const auto& h = BagHelper::instance();
        s->setText(std::string(h->isSelling ? "Vendendo" : "Bolsa") + " · ouro " +
                   ambrel::numberToString(PlayerManager::instance()->model->info->gold));
    };
    // Replaces the callback of any earlier scene, so a sale updates this scene's label.
    helper->changed = refresh;
    // `content` owns the button and the button owns its listener, so a strong pointer in the
    // listener would close a circle and keep the scene alive.
    std::weak_ptr<ambrel::DisplayObjectContainer> weakContent =
        std::static_pointer_cast<ambrel::DisplayObjectContainer>(content.self<ambrel::DisplayObject>());
    const double designW = scene.designW;
    bolsa->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([weakContent, refresh, designW](const Args&) -> Value {
        auto c = weakContent.lock();
        auto& h = BagHelper::instance();
        if (!c) return Value();
        // The frame is built once, on the first click; each later click only shows or hides it, so
        // cells already emptied stay empty.
        if (h->frame) {
            h->frame->setVisible(!h->frame->visible());
            return Value();
        }
        auto frame = std::make_shared<BagFrame>();
        frame->setName("bolsaVenda");
        frame->build(sellItems(), 4, 0);
        // The frame has to be built before this, because its width is needed to centre it. Cutting
        // to a whole number keeps it on the pixel grid.
        frame->setX(std::trunc((designW - frame->width()) / 2));
        frame->setY(396);
        c->addChild(frame);
        h->frame = frame;
        refresh();
        return Value();
    }));
    // Only switches the mode and updates the status line; the selling itself waits for a
    // "SELL_GOODS" event.
    vender->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([refresh](const Args&) -> Value {
        auto& h = BagHelper::instance();
        h->isSelling = !h->isSelling;
        refresh();
        return Value();
    }));
    // Copied, because the listener runs long after the reference `scene` may have ended.
    const std::string address = scene.siteAddress;
    // The bridge is looked up at the click, not when the scene is built. Without one the click
    // does nothing.
    sair->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([address](const Args&) -> Value {
        if (auto page = pageManager())
            guarded("leaving", [&] { ambrel::callMember(page, "leaveToLoginPath", {Value(address)}); });
        return Value();
    }));

    // The second password of valuable actions.
    auto password = std::make_shared<ambrel::TextField>();
    password->setName("vicepassword");
    password->setType("input");
    // Shows the typed characters masked; the field's text itself is unchanged.
    password->setDisplayAsPassword(true);
    password->setDefaultTextFormat(lineFormat(14, 0xf0e6d0));
    password->setBorder(true);
    password->setBorderColor(0x6a5434);
    password->setWidth(200);
    password->setHeight(24);
    password->setX((scene.designW - 200) / 2);
    password->setY(500);
    content.addChild(password);
    // The status label was created empty, so this gives it its first text, with the sell mode off
    // and no gold.
    refresh();
}

// Makes the classes reachable by name in `domain`. It creates none of the single instances; each
// one comes into being when it is first asked for.
void declareSellClasses(ambrel::ApplicationDomain& domain) {
    PlayerInfo::declareClass(domain);
    PlayerModel::declareClass(domain);
    PlayerManager::declareClass(domain);
#ifndef AMBREL_CLIENT_NO_BAG_EVENT
    BagEvent::declareClass(domain);
#endif
    BagHelper::declareClass(domain);
    GoodsCheck::declareClass(domain);
    MessageTipManager::declareClass(domain);
}

} // namespace brevan
