#include "platform/movie/TagWalker.h"

#include "platform/movie/Tags.h"

#include <algorithm>

namespace ambrel {

TagWalker::TagWalker(util::ByteView data, std::size_t start) : data_(data), pos_(std::min(start, data.size())) {}

bool TagWalker::stop(TagFault fault, std::size_t at) {
    fault_ = fault;
    pos_ = at;
    return false;
}

bool TagWalker::next() {
    if (ended_ || fault_ != TagFault::None) return false;
    const std::size_t remaining = data_.size() - pos_;
    if (remaining == 0) return stop(TagFault::NoEndTag, pos_);
    tag_ = TagView{};
    tag_.offset = pos_;
    if (remaining < 2) return stop(TagFault::HeaderCut, pos_);
    const auto header = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    tag_.code = header >> 6;
    tag_.length = header & 0x3f;
    tag_.headerBytes = 2;
    if (tag_.length == tags::LongLength) {
        if (remaining < 6) return stop(TagFault::LongLengthCut, pos_ + 2);
        tag_.length = 0;
        for (std::size_t i = 4; i-- > 0;) tag_.length = (tag_.length << 8) | data_[pos_ + 2 + i];
        tag_.headerBytes = 6;
    }
    if (tag_.length > remaining - tag_.headerBytes) return stop(TagFault::PastEnd, tag_.bodyOffset());
    tag_.body = data_.subspan(tag_.bodyOffset(), tag_.length);
    pos_ = tag_.end();
    if (tag_.code == tags::End) {
        ended_ = true;
        return false;
    }
    return true;
}

} // namespace ambrel
