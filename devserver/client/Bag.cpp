// The bag of the battle ("Mochila") and its cells.
#include "devserver/client/Bag.h"

#include "devserver/client/ClientSupport.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"
#include "platform/display/DisplayEvents.h"

namespace brevan {

using ambrel::Args;
using ambrel::Value;

// Four values are registered as properties over getters that read `item` at the time of the
// access, while `existJewel` is registered as a method and has to be called.
ambrel::ClassRef BagItemData::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<BagItemData>(kClassName)
        .property("count", &BagItemData::count)
        .property("templateId", &BagItemData::templateId)
        .property("price", &BagItemData::price)
        .property("isLock", &BagItemData::isLock)
        .method("existJewel", &BagItemData::existJewel)
        .registerIn(domain);
}

// Copies the item, so the caller's BagItem need not outlive the call. A null item leaves `data`
// null and gives a dark, empty cell. Meant for a fresh cell: nothing old is removed, so a second
// call with an item would stack a second label.
void BagCell::build(const BagItem* item, int type) {
    bagType = type;
    if (item) {
        data = std::make_shared<BagItemData>();
        data->item = *item;
        ambrel::TextFormat f;
        f.font = "_sans";
        f.size = 11;
        f.color = 0xf0e6d0;
        f.align = std::string("center");
        auto name = label(item->name, f, SIZE - 4, 30);
        name->setName("nome");
        name->setWordWrap(true); // a long name takes two lines
        name->setMultiline(true);
        name->setX(2);
        name->setY(16);
        addChild(name);
    }
    draw();
}

// Redraws only on a change of state.
void BagCell::select(bool on) {
    if (selected_ == on) return;
    selected_ = on;
    draw();
}

// `data` goes before draw(), which picks the fill by it. `selected_` is kept, so a selected cell
// stays outlined when emptied.
void BagCell::clear() {
    data.reset();
    while (numChildren() > 0) removeChildAt(0);
    draw();
}

void BagCell::draw() {
    auto g = graphics();
    g->clear();
    g->lineStyle(2, selected_ ? 0xffd36a : 0x6a5434);
    g->beginFill(data ? 0x2a1c10 : 0x140e08);
    g->drawRoundRect(0, 0, SIZE, SIZE, 8, 8);
    g->endFill();
}

ambrel::ClassRef BagCell::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<BagCell>(kClassName)
        .base(ambrel::Sprite::kClassName)
        .variable("bagType", &BagCell::bagType)
        .property("data", &BagCell::dataObject)
        .registerIn(domain);
}

void BagFrame::build(const std::vector<BagItem>& items, std::size_t count, int bagType) {
    if (count < items.size()) count = items.size();
    const double gap = 8, border = 16;
    // Rounds up to whole rows: 10 cells in 4 columns give (10 + 3) / 4 = 3 rows, and a frame of
    // 280 x 216.
    const std::size_t rows = (count + COLUMNS - 1) / COLUMNS;
    framedBox(*graphics(), 0, 0, border * 2 + COLUMNS * BagCell::SIZE + (COLUMNS - 1) * gap,
              border * 2 + static_cast<double>(rows) * BagCell::SIZE + static_cast<double>(rows - 1) * gap, 4, 16, 12);
    std::weak_ptr<BagFrame> me = self<BagFrame>();
    for (std::size_t i = 0; i < count; ++i) {
        auto cell = std::make_shared<BagCell>();
        cell->build(i < items.size() ? &items[i] : nullptr, bagType);
        cell->setName("cell" + std::to_string(i));
        // Cell 5 is column 1, row 1, so it lands at 16 + 64 = 80 both ways.
        cell->setX(border + static_cast<double>(i % COLUMNS) * (BagCell::SIZE + gap));
        cell->setY(border + static_cast<double>(i / COLUMNS) * (BagCell::SIZE + gap));
        // A click on the name label then counts as one on the cell.
        cell->setMouseChildren(false);
        // The frame owns the cell and the cell owns its listener, so strong captures would form a
        // cycle that is never freed.
        std::weak_ptr<BagCell> weakCell = cell;
        cell->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([me, weakCell](const Args&) -> Value {
                                   auto frame = me.lock();
                                   auto c = weakCell.lock();
                                   if (!frame || !c) return Value();
                                   // The old cell is released first; a click on the selected cell
                                   // turns it off and on again, leaving it selected.
                                   if (frame->selected_) frame->selected_->select(false);
                                   frame->selected_ = c;
                                   c->select(true);
                                   return Value();
                               }));
        addChild(cell);
        cells_.push_back(cell);
    }
}

ambrel::ClassRef BagFrame::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<BagFrame>(kClassName).base(ambrel::Sprite::kClassName).registerIn(domain);
}

void declareBagClasses(ambrel::ApplicationDomain& domain) {
    BagItemData::declareClass(domain);
    BagCell::declareClass(domain);
    BagFrame::declareClass(domain);
}

} // namespace brevan
