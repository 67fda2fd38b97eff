#pragma once
// A table of texts by key, as the md5 tables hold them: a check list fills
// tens of thousands of short keys and 32-character values at once, and the
// start reads them by key. Keys and values live in one pool of bytes that
// grows by blocks, and the index is one flat array of open-addressed slots,
// so an entry costs no allocation of its own.
//
// Entries are visited in the order their keys were first set. A value read
// through find, at or the iteration is a view into the table: it stays
// valid until the table is cleared or destroyed, or the same key is set to
// a longer value.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace com::quillsen::ui {

class Md5Table {
public:
    using value_type = std::pair<std::string_view, std::string_view>;
    using const_iterator = const value_type*;
    using iterator = const_iterator;

    // What operator[] answers: the entry's value, written by assignment.
    class Slot {
    public:
        Slot& operator=(std::string_view value) {
            table_->assign(index_, value);
            return *this;
        }
        // t[a] = t[b] copies the value, not the handle.
        Slot& operator=(const Slot& other) { return *this = std::string_view(other); }
        Slot(const Slot&) = default;
        operator std::string_view() const { return table_->entries_[index_].second; }

    private:
        friend class Md5Table;
        Slot(Md5Table* table, std::uint32_t index) : table_(table), index_(index) {}
        Md5Table* table_;
        std::uint32_t index_;
    };

    Md5Table() = default;
    // The entries set in order (a later pair of the same key wins).
    Md5Table(std::initializer_list<value_type> entries) {
        reserve(entries.size());
        for (auto& [k, v] : entries) set(k, v);
    }
    Md5Table(const Md5Table& other);
    Md5Table& operator=(const Md5Table& other);
    // The moved-from table is left empty, with no storage.
    Md5Table(Md5Table&& other) noexcept { swap(other); }
    Md5Table& operator=(Md5Table&& other) noexcept {
        Md5Table taken(std::move(other));
        swap(taken);
        return *this;
    }
    void swap(Md5Table& other) noexcept {
        entries_.swap(other.entries_);
        slots_.swap(other.slots_);
        std::swap(free_, other.free_);
        std::swap(left_, other.left_);
        std::swap(used_, other.used_);
        blocks_.swap(other.blocks_);
    }
    ~Md5Table() = default;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.data(); }
    const_iterator end() const { return entries_.data() + entries_.size(); }

    const_iterator find(std::string_view key) const;
    std::size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    bool contains(std::string_view key) const { return find(key) != end(); }
    // The value of a key that is in the table; throws std::out_of_range otherwise.
    std::string_view at(std::string_view key) const;

    // The key's entry, made with an empty value when it is missing.
    Slot operator[](std::string_view key) { return Slot(this, indexOf(key, hash(key))); }
    void set(std::string_view key, std::string_view value) { put(key, value, hash(key)); }

    // For a filler of many keys: a key's hash, computed ahead, a hint to
    // fetch its slot before it is set, and set with the hash given.
    static std::uint64_t hash(std::string_view key);
    void prefetch(std::uint64_t keyHash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[static_cast<std::size_t>(keyHash) & (slots_.size() - 1)]);
    }
    void set(std::string_view key, std::string_view value, std::uint64_t keyHash) { put(key, value, keyHash); }

    // Empties the table; it keeps its storage for the next filling.
    void clear();
    // Room for `entries` entries in all, and `bytes` more bytes of keys and
    // values, so that filling that much rebuilds nothing.
    // At most kMaxEntries entries: one more throws std::length_error.
    void reserve(std::size_t entries, std::size_t bytes = 0);

private:
    // The entry of `key` (whose hash is `keyHash`), added when missing.
    std::uint32_t indexOf(std::string_view key, std::uint64_t keyHash);
    // set: a new key's entry takes its key and value in one piece of the pool.
    void put(std::string_view key, std::string_view value, std::uint64_t keyHash);
    // The slot where `key` (of hash `keyHash`) is, or the empty one where it
    // goes, with room made for one more entry.
    std::size_t slotOf(std::string_view key, std::uint64_t keyHash);
    void assign(std::uint32_t index, std::string_view value);
    std::string_view store(std::string_view bytes);
    char* take(std::size_t n);
    void startBlock(std::size_t atLeast);
    void rebuildSlots(std::size_t capacity);

    std::vector<value_type> entries_;
    // Power-of-two count of slots, at most three quarters of them used, kept
    // small so that a filling's probes stay in cache: 0 for an empty slot,
    // else the entry's index + 1 in the low kIndexBits bits and the top bits
    // of the key's hash above them.
    static constexpr unsigned kIndexBits = 22;
    static constexpr std::size_t kMaxEntries = (std::size_t{1} << kIndexBits) - 2;
    static constexpr std::uint32_t kIndexMask = (std::uint32_t{1} << kIndexBits) - 1;
    // The slot's tag: the hash's top bits, which the slot's position does not use.
    static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32) & ~kIndexMask; }
    std::vector<std::uint32_t> slots_;
    // The pool: the current block's free bytes, and every block with its
    // size; the first `used_` are in use, the rest kept by clear for reuse.
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
    };
    char* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t used_ = 0;
    std::vector<Block> blocks_;
};

} // namespace com::quillsen::ui
