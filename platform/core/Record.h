#pragma once
// Open records (dynamic objects whose keys keep their order of insertion)
// and arrays, as values.
#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ambrel {

// Keys are found through a hash index once a record holds more than a few
// (a translation table holds tens of thousands), so a lookup or a write does
// not walk every entry; small records just walk theirs.
struct NestedValues;

class Record : public Object {
public:
    Record() = default;
    Record(std::initializer_list<std::pair<std::string, Value>> init);
    ~Record() override;

    bool has(std::string_view key) const;
    Value get(const std::string& key) const; // undefined when absent
    void set(const std::string& key, Value v);
    bool remove(const std::string& key);
    // Room for `count` entries in all, so that filling a large record grows
    // neither its entries nor its index on the way.
    void reserve(std::size_t count);
    void clear() {
        entries_.clear();
        slots_.clear();
    }
    std::size_t size() const { return entries_.size(); }
    std::vector<std::string> keys() const;
    const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }

protected:
    std::string nativeClassName() const override { return "Object"; }

private:
    static constexpr std::size_t kIndexFrom = 16;
    // Open addressing over the entries' positions, a power of two at most
    // half full; empty while the record is small. A slot keeps its key's hash,
    // so growing the index and probing past other keys hash nothing again.
    struct Slot {
        std::uint32_t entry = 0; // position + 1; 0 is a free slot
        std::uint32_t hash = 0;
    };
    static std::uint32_t hashOf(std::string_view key);
    // The entry of `key`, or entries_.size() when absent.
    std::size_t find(std::string_view key, std::uint32_t hash) const;
    static void place(std::vector<Slot>& slots, Slot slot);
    static std::size_t slotsFor(std::size_t count);
    // An index of `size` slots (a power of two) over the entries indexed so
    // far, or over all entries when there was no index.
    void rehash(std::size_t size);

    friend struct NestedValues;
    std::vector<std::pair<std::string, Value>> entries_;
    std::vector<Slot> slots_;
};

class Array : public Object {
public:
    Array() = default;
    explicit Array(std::vector<Value> items) : items_(std::move(items)) {}
    ~Array() override;

    std::size_t length() const { return items_.size(); }
    Value at(std::size_t i) const { return i < items_.size() ? items_[i] : Value(); }
    void set(std::size_t i, Value v);
    void push(Value v) { items_.push_back(std::move(v)); }
    std::vector<Value>& items() { return items_; }
    const std::vector<Value>& items() const { return items_; }

protected:
    std::string nativeClassName() const override { return "Array"; }

private:
    std::vector<Value> items_;
};

using RecordRef = std::shared_ptr<Record>;
using ArrayRef = std::shared_ptr<Array>;

inline RecordRef makeRecord(std::initializer_list<std::pair<std::string, Value>> init = {}) {
    return std::make_shared<Record>(init);
}

// Reads and writes a member by name on any object: a record's key, or a
// property of the object's registered class. Absent members read as
// undefined; writing an unknown member of a sealed class raises ReferenceError.
Value getMember(const ObjectRef& obj, const std::string& name);
void setMember(const ObjectRef& obj, const std::string& name, const Value& v);
bool hasMember(const ObjectRef& obj, const std::string& name);
Value callMember(const ObjectRef& obj, const std::string& name, const std::vector<Value>& args = {});

} // namespace ambrel
