// The battle's bag panel ("Mochila"): a `bag.view::BagFrame` of eight cells
// in layer 3. A click selects a cell (the frame's own rule); a click made with
// Ctrl links the cell's item into the chat notice ("[Poção de vida]") and the
// battle shows "Ctrl+clique: Poção de vida".
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "devserver/client/Bag.h"
#include "devserver/client/BattleParts.h"
#include "devserver/client/ClientSupport.h"
#include "platform/core/Function.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/TextField.h"

namespace brevan {
namespace {

using ambrel::Args;
using ambrel::Value;

constexpr int BAG_LAYER = 3;
// Equals the number of entries in battleItems(); change the two together.
constexpr std::size_t CELLS = 8;
constexpr int BATTLE_BAG = 1;

const std::vector<BagItem>& battleItems() {
    static const std::vector<BagItem> items{
        {"Poção de vida", 1001, 20, 5, false, false}, {"Poção de mana", 1002, 20, 3, false, false},
        {"Elixir", 1003, 150, 1, false, false},       {"Pergaminho", 1004, 60, 2, false, false},
        {"Espada curta", 2001, 300, 1, true, false},  {"Escudo", 2002, 280, 1, false, true},
        {"Gema azul", 3001, 500, 4, false, false},    {"Chave antiga", 4001, 0, 1, false, false},
    };
    return items;
}

struct OpenBag {
    // Weak, so this record does not keep a removed frame alive; lock it before use.
    std::weak_ptr<BagFrame> frame;
    BattleHooks hooks;
    // Kept because closeBattleParts must hand removeEventListener the reference that openBag
    // registered.
    ambrel::FunctionRef ctrlClick;
};

OpenBag& openOne() {
    static OpenBag bag;
    return bag;
}

// Captures nothing and reads the hooks from openOne() at click time, so an open bag uses the
// latest ones. Clicks without Ctrl, on something other than a cell, or on a cell without data are
// ignored, and an empty hook is skipped.
void onClick(ambrel::MouseEvent& e) {
    if (!e.ctrlKey) return;
    auto cell = std::dynamic_pointer_cast<BagCell>(e.target());
    if (!cell || !cell->data) return;
    const std::string& name = cell->data->item.name;
    auto& hooks = openOne().hooks;
    if (hooks.appendChat) hooks.appendChat("[" + name + "]");
    if (hooks.setEstado) hooks.setEstado("Ctrl+clique: " + name);
}

} // namespace

void openBag(const BattleHooks& hooks) {
    auto& bag = openOne();
    // Stored before the early return below, so pressing the button again still refreshes the
    // callbacks of an open frame.
    bag.hooks = hooks;
    if (auto frame = bag.frame.lock(); frame && frame->parent()) return;
    auto frame = std::make_shared<BagFrame>();
    frame->build(battleItems(), CELLS, BATTLE_BAG);
    frame->setName("mochila");
    bag.ctrlClick = ambrel::listener<ambrel::MouseEvent>(onClick);
    frame->addEventListener(ambrel::MouseEvent::CLICK, bag.ctrlClick);
    const auto [w, h] = gameArea(*frame);
    frame->setX(std::trunc((w - frame->width()) / 2));
    frame->setY(std::trunc((h - frame->height()) / 2));
    // On failure `bag.frame` stays unset, so the next press builds a new frame.
    if (!addToLayer(frame, BAG_LAYER)) return;
    bag.frame = frame;
    if (hooks.setEstado) hooks.setEstado("Mochila");
}

void closeBattleParts() {
    closeChallenge();
    auto& bag = openOne();
    if (auto frame = bag.frame.lock()) {
        if (bag.ctrlClick) frame->removeEventListener(ambrel::MouseEvent::CLICK, bag.ctrlClick);
        if (auto p = frame->parent()) p->removeChild(frame);
    }
    // Drops the hooks too, so no callback into the closed battle stays in the static record.
    bag = OpenBag();
}

} // namespace brevan
