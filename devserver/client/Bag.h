// The stand-in client's bag: `bag.view::BagFrame`, a framed grid of
// `bag.view::BagCell`, each holding what the game knows of one item (the
// cell's `data`: `count`, `templateId`, `price`, `isLock`, `existJewel()`),
// or none. A click on a cell selects it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ApplicationDomain.h"
#include "platform/core/Record.h"
#include "platform/display/Sprite.h"

namespace brevan {

struct BagItem {
    std::string name;
    int templateId = 0;
    double price = 0;
    double count = 0;
    bool jewel = false;
    bool locked = false;
};

// What the game knows of one item in a cell.
class BagItemData : public ambrel::Object {
public:
    static constexpr const char* kClassName = "bag.data.BagItemData";
    BagItem item;
    double count() const { return item.count; }
    double templateId() const { return item.templateId; }
    double price() const { return item.price; }
    bool isLock() const { return item.locked; }
    bool existJewel() const { return item.jewel; }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

class BagCell : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "bag.view.BagCell";
    static constexpr double SIZE = 56;
    int bagType = 1;
    std::shared_ptr<BagItemData> data; // null: an empty cell
    ambrel::ObjectRef dataObject() const { return data; }

    void build(const BagItem* item, int bagType);
    // Shows the cell as selected or not.
    void select(bool on);
    // Empties the cell (the item was sold or moved).
    void clear();
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void draw();
    bool selected_ = false;
};

class BagFrame : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "bag.view.BagFrame";
    static constexpr int COLUMNS = 4;
    // A frame of `cells` cells (at least the items), the items in the first.
    void build(const std::vector<BagItem>& items, std::size_t cells, int bagType);
    const std::vector<std::shared_ptr<BagCell>>& cells() const { return cells_; }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    std::vector<std::shared_ptr<BagCell>> cells_;
    std::shared_ptr<BagCell> selected_;
};

} // namespace brevan
