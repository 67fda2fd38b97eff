/*
 * Stores texts by key in three linked parts: an ordered list of entries, a flat slot array that
 * finds them by hash, and a pool of byte blocks their views point into. Setting a key probes for
 * its slot, takes pool bytes, appends the entry and writes the slot last. Lookups follow the same
 * probe path and stop at the first empty slot. Single entries are never removed, so an entry's
 * index holds until the table is cleared.
 */
#include "framework/core/Md5Table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace com::quillsen::ui {

namespace {
constexpr std::size_t kMinSlots = 16;
constexpr std::size_t kBlockBytes = 64u << 10;

// Reads n bytes, at most 8; with fewer, the remaining bytes of the word stay zero. memcpy allows a
// key to start at an unaligned address.
std::uint64_t word(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

// Keeps at least half of the slots empty, so a probe meets an empty one and ends. With 16 slots, 8
// entries fit and a ninth does not.
bool roomFor(std::size_t entries, std::size_t slots) { return entries * 2 <= slots; }

// A key's or value's bytes: a few words, copied inline rather than through
// a call per piece.
void copyBytes(char* to, std::string_view bytes) {
    const char* from = bytes.data();
    const std::size_t n = bytes.size();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) std::memcpy(to + i, from + i, 8);
        // The last 8 bytes are copied again to cover a tail that is no multiple of 8: for 13 bytes
        // the loop writes 0 to 7 and this writes 5 to 12.
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

// Folds the high half of the 128-bit product into the low half, so that bits a 64-bit multiply
// would drop still count.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
}
} // namespace

Md5Table::Md5Table(const Md5Table& other) {
    std::size_t bytes = 0;
    // Only the bytes the entries now view are counted, so space given up by replaced values is not
    // carried into the copy.
    for (auto& [k, v] : other) bytes += k.size() + v.size();
    reserve(other.size(), bytes);
    for (auto& [k, v] : other) set(k, v);
}

Md5Table& Md5Table::operator=(const Md5Table& other) {
    if (this != &other) {
        // The copy is completed before this table changes, so a failed allocation leaves the old
        // contents in place.
        Md5Table copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Eight bytes at a time, each folded in by a wide multiply: the keys are
// paths that share long heads, so every byte must reach the high bits. Two
// lanes take alternate words, so that a long key's multiplies do not each
// wait on the one before.
std::uint64_t Md5Table::hash(std::string_view key) {
    constexpr std::uint64_t k0 = 0x9e3779b97f4a7c15ull, k1 = 0xbf58476d1ce4e5b9ull, k2 = 0x94d049bb133111ebull;
    // The length goes into the seed because short tails are padded with zeros: without it, a key
    // and the same key with a zero byte added could read as the same word.
    std::uint64_t a = k0 ^ key.size(), b = k2;
    const char* p = key.data();
    std::size_t n = key.size();
    for (; n >= 16; p += 16, n -= 16) {
        a = mix(a ^ word(p, 8), k1);
        b = mix(b ^ word(p + 8, 8), k2);
    }
    // After the loop at most 15 bytes remain. A key of 29 bytes takes one round of 16, then 8 here
    // and the last 5 below.
    if (n >= 8) {
        a = mix(a ^ word(p, 8), k1);
        p += 8;
        n -= 8;
    }
    if (n > 0) b = mix(b ^ word(p, n), k0);
    return mix(a ^ std::rotl(b, 29), k1);
}

Md5Table::const_iterator Md5Table::find(std::string_view key) const {
    // A table without slots would give a mask of all ones and an index into nothing.
    if (slots_.empty()) return end();
    const std::uint64_t h = hash(key);
    const std::uint32_t tag = tagOf(h);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = slots_[i];
        if (s == 0) return end();
        // The tag rules out most other keys without touching their bytes; equal tags prove
        // nothing, so the key itself is still compared.
        if ((s & ~kIndexMask) == tag) {
            const value_type& e = entries_[(s & kIndexMask) - 1];
            if (e.first == key) return &e;
        }
    }
}

std::string_view Md5Table::at(std::string_view key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("no entry for \"" + std::string(key) + "\"");
    return it->second;
}

std::size_t Md5Table::slotOf(std::string_view key, std::uint64_t keyHash) {
    // Growth comes before the probe, since a rebuild moves every slot and would void a position
    // found earlier. It also happens when the key turns out to be present. The first entry brings
    // 16 slots, the ninth 32.
    if (!roomFor(entries_.size() + 1, slots_.size())) rebuildSlots(std::max(kMinSlots, slots_.size() * 2));
    const std::uint32_t tag = tagOf(keyHash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(keyHash) & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = slots_[i];
        if (s == 0 || ((s & ~kIndexMask) == tag && entries_[(s & kIndexMask) - 1].first == key)) return i;
    }
}

std::uint32_t Md5Table::indexOf(std::string_view key, std::uint64_t keyHash) {
    const std::size_t i = slotOf(key, keyHash);
    if (slots_[i] != 0) return (slots_[i] & kIndexMask) - 1;
    // The limit keeps index + 1 within the low 22 bits of a slot; a larger number would spill into
    // the tag.
    if (entries_.size() >= kMaxEntries) throw std::length_error("Md5Table: too many entries");
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back(store(key), std::string_view());
    slots_[i] = tagOf(keyHash) | (index + 1u);
    return index;
}

// keyHash must equal hash(key): a rebuild computes the hash again from the key, and an entry
// placed by another value would then be found only by chance.
void Md5Table::put(std::string_view key, std::string_view value, std::uint64_t keyHash) {
    const std::size_t i = slotOf(key, keyHash);
    if (slots_[i] != 0) {
        assign((slots_[i] & kIndexMask) - 1, value);
        return;
    }
    if (entries_.size() >= kMaxEntries) throw std::length_error("Md5Table: too many entries");
    const auto index = static_cast<std::uint32_t>(entries_.size());
    // Taken before the entry is added: a key or value that is a view of
    // this table stays valid (blocks never move), and a failure adds nothing.
    char* at = key.size() + value.size() > 0 ? take(key.size() + value.size()) : nullptr;
    copyBytes(at, key);
    copyBytes(at + key.size(), value);
    entries_.emplace_back(key.empty() ? std::string_view() : std::string_view(at, key.size()),
                          value.empty() ? std::string_view() : std::string_view(at + key.size(), value.size()));
    // Written last, so that a throw while the entry is added leaves no slot pointing past the end
    // of entries_.
    slots_[i] = tagOf(keyHash) | (index + 1u);
}

void Md5Table::assign(std::uint32_t index, std::string_view value) {
    std::string_view& v = entries_[index].second;
    // The old value's bytes are this entry's own: a value no longer than
    // them is written over them.
    if (value.size() <= v.size() && !v.empty()) {
        char* at = const_cast<char*>(v.data());
        // memmove, because the new value may be a view into the very bytes it replaces.
        std::memmove(at, value.data(), value.size());
        v = std::string_view(at, value.size());
        return;
    }
    // A longer value, or one set where the old was empty, takes new bytes. The old ones stay
    // unused until clear.
    v = store(value);
}

std::string_view Md5Table::store(std::string_view bytes) {
    if (bytes.empty()) return {};
    char* at = take(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    return {at, bytes.size()};
}

char* Md5Table::take(std::size_t n) {
    // A piece never spans two blocks: when it does not fit, the rest of the current block is given
    // up.
    if (n > left_) startBlock(n);
    char* at = free_;
    free_ += n;
    left_ -= n;
    return at;
}

// The next block in use: a kept one that is large enough, else a new one.
void Md5Table::startBlock(std::size_t atLeast) {
    auto kept = std::find_if(blocks_.begin() + static_cast<std::ptrdiff_t>(used_), blocks_.end(),
                             [&](const Block& b) { return b.size >= atLeast; });
    if (kept == blocks_.end()) {
        const std::size_t size = std::max(atLeast, kBlockBytes);
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size});
        // push_back may have moved the list, so the iterator is taken again. The blocks' bytes
        // stay where they are, and views into them hold.
        kept = blocks_.end() - 1;
    }
    // The chosen block moves to position used_, which keeps the blocks in use together at the
    // front and the spare ones behind.
    std::iter_swap(blocks_.begin() + static_cast<std::ptrdiff_t>(used_), kept);
    free_ = blocks_[used_].bytes.get();
    left_ = blocks_[used_].size;
    ++used_;
}

// capacity must be a power of two, as the mask needs it, and leave empty slots. Keys in entries_
// are unique, so the first empty slot is taken without comparing.
void Md5Table::rebuildSlots(std::size_t capacity) {
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const std::uint64_t h = hash(entries_[e].first);
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = tagOf(h) | static_cast<std::uint32_t>(e + 1);
    }
}

void Md5Table::clear() {
    if (!entries_.empty()) std::fill(slots_.begin(), slots_.end(), 0);
    entries_.clear();
    // With nothing left in a current block, the next take goes to startBlock, which hands the kept
    // blocks out again from the first. Views read earlier then see overwritten bytes.
    free_ = nullptr;
    left_ = 0;
    used_ = 0;
}

void Md5Table::reserve(std::size_t entries, std::size_t bytes) {
    if (entries > kMaxEntries) throw std::length_error("Md5Table: too many entries");
    entries_.reserve(entries);
    // Doubling from 16 keeps the power of two: 100 entries need 200 slots and get 256. The slot
    // array is never shrunk.
    std::size_t capacity = kMinSlots;
    while (!roomFor(entries, capacity)) capacity *= 2;
    if (capacity > slots_.size()) rebuildSlots(capacity);
    if (bytes > left_) startBlock(bytes);
}

} // namespace com::quillsen::ui
