#pragma once
// One walk over a tag list (the movie's, or a clip's nested one) that reads
// each header and checks it against the end of the bytes before handing the
// tag out, so no reader of the container does its own header arithmetic.
// The walk stops at the end tag (bytes after it are never looked at) or at
// the first fault; lengths are compared with what remains, so a hostile
// 32-bit length cannot wrap past the end.
//
//   TagWalker walk(bytes);
//   for (const TagView& t : walk) { ... }
//   if (!walk.ended()) { ... walk.fault() ... }
#include "platform/util/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace ambrel {

struct TagView {
    std::uint16_t code = 0;
    std::size_t offset = 0;      // of the header, within the walked bytes
    std::size_t headerBytes = 0; // 2, or 6 with the 32-bit length
    std::uint32_t length = 0;
    util::ByteView body; // empty until the length is known to fit

    bool longForm() const { return headerBytes == 6; }
    std::size_t bodyOffset() const { return offset + headerBytes; }
    // One past the body.
    std::size_t end() const { return offset + headerBytes + length; }
};

enum class TagFault {
    None,
    NoEndTag,      // the bytes ran out between two tags
    HeaderCut,     // one byte left where a 16-bit header begins
    LongLengthCut, // the 32-bit length of the long form cut short
    PastEnd,       // a body longer than what remains
};

class TagWalker {
public:
    // Walks from `start` (the first header) to the end of `data`; offsets
    // are counted from the start of `data`.
    explicit TagWalker(util::ByteView data, std::size_t start = 0);

    // Steps to the next tag: true with tag() set; false once the end tag
    // is read (ended()) or a fault is found (fault()), and from then on.
    bool next();
    const TagView& tag() const { return tag_; }

    bool ended() const { return ended_; }
    TagFault fault() const { return fault_; }
    // Past the end tag, its body included, once ended(); after a fault,
    // where reading stopped; else where the next header begins. After a
    // fault tag() is the tag whose header was being read, as far as it was.
    std::size_t position() const { return pos_; }
    util::ByteView data() const { return data_; }

    // A single pass over the tags, for range-for: begin() takes the first step.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TagView;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        explicit Iterator(TagWalker* walker) : walker_(walker) {}
        const TagView& operator*() const { return walker_->tag(); }
        const TagView* operator->() const { return &walker_->tag(); }
        Iterator& operator++() {
            if (!walker_->next()) walker_ = nullptr;
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return walker_ == nullptr; }

    private:
        TagWalker* walker_ = nullptr;
    };
    Iterator begin() { return next() ? Iterator(this) : Iterator(); }
    std::default_sentinel_t end() const { return {}; }

private:
    bool stop(TagFault fault, std::size_t at);

    util::ByteView data_;
    std::size_t pos_;
    TagView tag_;
    bool ended_ = false;
    TagFault fault_ = TagFault::None;
};

} // namespace ambrel
