/*
 * Translates between a movie's flat tag list and the symbols, code blocks and class bindings that
 * it stands for. Reading turns each known tag into a structure, charges clip frames to one budget
 * for the whole movie as they are read, and then validates the result as a whole. Writing
 * validates first and then emits the tags, so both directions keep the same rules. Validation
 * relies on its order: ids are collected before references are checked, and cycles are ruled out
 * before nested objects are counted, since that count recurses through the placements.
 */
#include "platform/movie/MovieContents.h"

#include "platform/movie/BinaryReader.h"
#include "platform/movie/BinaryWriter.h"
#include "platform/movie/Tags.h"

#include <algorithm>
#include <functional>
#include <set>

namespace ambrel {

namespace {

// Looks at the signature only; whether the image decodes is not tested here.
bool isPng(util::ByteView b) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}
bool isJpeg(util::ByteView b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

std::string symbolText(std::uint16_t id) { return "symbol " + std::to_string(id); }

// Counts what a movie's timelines cost, over the whole movie, and fails
// past the budget (MovieContents.h).
class TimelineWork {
public:
    // Adds count frames that show the given number of objects; a changed
    // frame (the first of each clip, or one that places or removes) also
    // keeps a display list of its own.
    void add(std::uint16_t clipId, std::size_t count, std::size_t objects, bool changed) {
        // A frame that shows nothing still costs one unit, so long empty timelines use up the
        // budget too.
        const std::size_t each = std::max<std::size_t>(objects, 1);
        // The limits are compared with what is left of them, not with a new sum, so a large count
        // cannot overflow past the check.
        if (count > MovieContents::kMaxMovieFrames - frames_)
            fail(clipId, "more than " + std::to_string(MovieContents::kMaxMovieFrames) + " frames");
        frames_ += count;
        // Dividing the rest of the budget avoids overflow in count * each. With nothing spent and
        // 100 objects per frame, 10485 frames fit and one more fails.
        if (count > (MovieContents::kMaxTimelineWork - total_) / each)
            fail(clipId, "more than " + std::to_string(MovieContents::kMaxTimelineWork) +
                             " objects over all their frames (frames x objects)");
        total_ += count * each;
        if (changed && objects > MovieContents::kMaxKeptPlacements - kept_)
            fail(clipId, "more than " + std::to_string(MovieContents::kMaxKeptPlacements) +
                             " placements in the display lists of their changed frames");
        if (changed) kept_ += objects;
    }

private:
    [[noreturn]] static void fail(std::uint16_t clipId, const std::string& what) {
        throw MovieError(symbolText(clipId) + ": the movie's timelines have " + what);
    }
    std::size_t frames_ = 0;
    std::size_t total_ = 0;
    // Placements stored in display lists. A run of unchanged frames adds to total_ but not here.
    std::size_t kept_ = 0;
};

// Labels do not count as a change: a frame that only carries a label shows the display list before
// it.
bool changes(const ClipFrame& frame) { return !frame.removes.empty() || !frame.places.empty(); }

// The depths a timeline shows after each frame's changes.
void applyDepths(std::set<std::uint16_t>& shown, const ClipFrame& frame) {
    // Removals go first, so a depth that is removed and filled in the same frame ends up shown.
    // Removing an empty depth does nothing, and placing on an occupied one leaves the count as it
    // was.
    for (auto depth : frame.removes) shown.erase(depth);
    for (auto& p : frame.places) shown.insert(p.depth);
}

// Charges a finished clip just as readClip charges one while reading, for validate, which also
// sees contents that were never read from tags.
void countClip(const ClipSymbol& clip, TimelineWork& work) {
    std::set<std::uint16_t> shown;
    for (std::size_t f = 0; f < clip.frames.size(); ++f) {
        applyDepths(shown, clip.frames[f]);
        work.add(clip.id, 1, shown.size(), f == 0 || changes(clip.frames[f]));
    }
}

// Gathers changes into current until a show-frame tag closes the frame. The frame count in the tag
// is a minimum: extra shown frames are kept, and missing ones are added at the end.
ClipSymbol readClip(const Tag& tag, TimelineWork& work) {
    BinaryReader r(tag.body, "clip tag");
    ClipSymbol clip;
    clip.id = r.u16();
    std::uint16_t frameCount = r.u16();
    if (frameCount > MovieContents::kMaxFrames) r.fail("frame count " + std::to_string(frameCount) + " is too large");
    ClipFrame current;
    // True while current holds a label, placement or removal that no show-frame tag has closed
    // yet.
    bool pending = false;
    std::set<std::uint16_t> shown;
    auto complete = [&] {
        // Needed besides the check on the stated count, because the tags may show more frames than
        // that count says.
        if (clip.frames.size() >= MovieContents::kMaxFrames) r.fail("too many frames");
        applyDepths(shown, current);
        // Charged before the frame is stored, so a movie over its budget stops here instead of
        // growing further.
        work.add(clip.id, 1, shown.size(), clip.frames.empty() || changes(current));
        clip.frames.push_back(std::move(current));
        // A moved-from frame has no guaranteed contents, so it is reset before the next one is
        // gathered.
        current = {};
        pending = false;
    };
    for (auto& t : readTags(r.rest(), "clip timeline")) {
        switch (t.code) {
        case tags::ShowFrame: complete(); break;
        case tags::FrameLabel: {
            BinaryReader lr(t.body, "frame label");
            current.labels.push_back(lr.cstring());
            pending = true;
            break;
        }
        case tags::Place: {
            BinaryReader pr(t.body, "placement");
            Placement p;
            p.depth = pr.u16();
            p.symbol = pr.u16();
            p.matrix.a = pr.f64();
            p.matrix.b = pr.f64();
            p.matrix.c = pr.f64();
            p.matrix.d = pr.f64();
            p.matrix.tx = pr.f64();
            p.matrix.ty = pr.f64();
            p.name = pr.cstring();
            current.places.push_back(std::move(p));
            pending = true;
            break;
        }
        case tags::Remove: {
            BinaryReader rr(t.body, "removal");
            current.removes.push_back(rr.u16());
            pending = true;
            break;
        }
        default: break; // not ours: ignored
        }
    }
    // Changes after the last shown frame still make a frame of their own.
    if (pending) complete();
    // Frames the count adds change nothing and show what the last one shows.
    const std::size_t wanted = std::max<std::size_t>(frameCount, 1);
    if (clip.frames.size() < wanted) {
        // Charged in one step. If the count says 10, three frames were read and two objects are
        // shown, this adds 7 frames and 14 units of work, and no kept placements.
        work.add(clip.id, wanted - clip.frames.size(), shown.size(), clip.frames.empty());
        clip.frames.resize(wanted);
    }
    return clip;
}

// The reverse of readClip. The narrowing of the frame count is sound only after validate, which
// holds it to kMaxFrames; toTags calls that first.
Tag clipTag(const ClipSymbol& clip) {
    BinaryWriter w;
    w.u16(clip.id);
    w.u16(static_cast<std::uint16_t>(clip.frames.size()));
    std::vector<Tag> nested;
    for (auto& f : clip.frames) {
        for (auto& label : f.labels) {
            BinaryWriter lw;
            lw.cstring(label);
            nested.push_back({tags::FrameLabel, lw.take()});
        }
        // Removals are written ahead of placements, the order in which a frame's changes are
        // applied.
        for (auto depth : f.removes) {
            BinaryWriter rw;
            rw.u16(depth);
            nested.push_back({tags::Remove, rw.take()});
        }
        for (auto& p : f.places) {
            BinaryWriter pw;
            pw.u16(p.depth);
            pw.u16(p.symbol);
            for (double v : {p.matrix.a, p.matrix.b, p.matrix.c, p.matrix.d, p.matrix.tx, p.matrix.ty}) pw.f64(v);
            pw.cstring(p.name);
            nested.push_back({tags::Place, pw.take()});
        }
        nested.push_back({tags::ShowFrame, {}});
    }
    // Appends the nested list, with its own end tag, straight after the id and frame count already
    // in w.
    writeTags(w.bytes(), nested);
    return {tags::Clip, w.take()};
}

} // namespace

// Whatever is not a PNG is reported as JPEG, so the answer means something only for data that
// validate accepts.
ImageKind ImageSymbol::kind() const { return isPng(data) ? ImageKind::Png : ImageKind::Jpeg; }

// The result points into images, so it does not survive a change to that vector. The search is
// linear; null means that no image has the id.
const ImageSymbol* MovieContents::image(std::uint16_t id) const {
    for (auto& i : images)
        if (i.id == id) return &i;
    return nullptr;
}

const ClipSymbol* MovieContents::clip(std::uint16_t id) const {
    for (auto& c : clips)
        if (c.id == id) return &c;
    return nullptr;
}

MovieContents MovieContents::fromMovie(const Movie& movie) {
    MovieContents mc;
    // One counter for all clips: the budget belongs to the movie, so many modest clips can exhaust
    // it together.
    TimelineWork work;
    for (auto& t : movie.tags) {
        switch (t.code) {
        case tags::CodeBlock: {
            BinaryReader r(t.body, "code block");
            CodeBlock cb;
            cb.flags = r.u32();
            cb.name = r.cstring();
            auto code = r.rest();
            cb.code.assign(code.begin(), code.end());
            mc.code.push_back(std::move(cb));
            break;
        }
        case tags::Image: {
            BinaryReader r(t.body, "image tag");
            ImageSymbol img;
            img.id = r.u16();
            auto data = r.rest();
            if (!isPng(data) && !isJpeg(data)) throw MovieError(symbolText(img.id) + ": image is neither PNG nor JPEG");
            img.data.assign(data.begin(), data.end());
            mc.images.push_back(std::move(img));
            break;
        }
        case tags::Clip: mc.clips.push_back(readClip(t, work)); break;
        case tags::SymbolClass: {
            BinaryReader r(t.body, "symbol class tag");
            std::uint16_t count = r.u16();
            for (std::uint16_t i = 0; i < count; ++i) {
                std::uint16_t id = r.u16();
                std::string name = r.cstring();
                // An empty name must not get through: in documentClass it means that there is no
                // document class.
                if (name.empty()) r.fail("empty class name for " + symbolText(id));
                // Id 0 names the document class and stays out of symbolClasses. If an id comes up
                // again, the later name wins.
                if (id == kMainTimeline) mc.documentClass = name;
                else mc.symbolClasses[id] = name;
            }
            break;
        }
        default: break;
        }
    }
    // Left until all tags are read, because a class binding or placement may come before the
    // symbol it refers to.
    mc.validate();
    return mc;
}

void MovieContents::validate() const {
    // Images and clips share one set of ids, so an image and a clip with the same id are a
    // duplicate too.
    std::set<std::uint16_t> ids;
    for (auto& i : images) {
        if (i.id == kMainTimeline) throw MovieError("symbol 0 is the main timeline and cannot be an image");
        if (!isPng(i.data) && !isJpeg(i.data)) throw MovieError(symbolText(i.id) + ": image is neither PNG nor JPEG");
        if (!ids.insert(i.id).second) throw MovieError(symbolText(i.id) + " is defined twice");
    }
    // By id: a movie may have tens of thousands of clips, too many to look
    // each placement's up by walking the list.
    std::map<std::uint16_t, const ClipSymbol*> byId;
    for (auto& c : clips) {
        if (!ids.insert(c.id).second) throw MovieError(symbolText(c.id) + " is defined twice");
        if (c.frames.size() > kMaxFrames) throw MovieError(symbolText(c.id) + " has too many frames");
        byId[c.id] = &c;
    }
    auto clipOf = [&](std::uint16_t id) -> const ClipSymbol* {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };
    for (auto& [id, name] : symbolClasses)
        if (!ids.count(id))
            throw MovieError("class " + name + " is bound to " + symbolText(id) + ", which is not defined");
    // Names are written as C strings, so a zero byte inside one would end it early and push the
    // rest into the code.
    for (auto& cb : code)
        if (cb.name.find('\0') != std::string::npos) throw MovieError("code block name contains a zero byte");

    // Starts from zero, apart from the counter in fromMovie, so contents just read are not charged
    // twice against one budget.
    TimelineWork work;
    for (auto& c : clips) countClip(c, work);

    // Every placement names a defined symbol other than the main timeline,
    // and no clip contains itself at any depth (building it would not end).
    std::map<std::uint16_t, int> state; // 1 = on the path, 2 = done
    // Depth-first walk over the placements. If clip 5 places 6 and 6 places 5, both are marked 1
    // when the walk meets 5 again, and that is the cycle.
    std::function<void(const ClipSymbol&, std::size_t)> visit = [&](const ClipSymbol& c, std::size_t level) {
        if (level > kMaxNesting)
            throw MovieError("clips are nested deeper than " + std::to_string(kMaxNesting) + " levels");
        state[c.id] = 1;
        for (auto& f : c.frames)
            for (auto& p : f.places) {
                // Id 0 needs its own test, since a main timeline clip puts it in ids.
                if (p.symbol == kMainTimeline || !ids.count(p.symbol))
                    throw MovieError(symbolText(c.id) + " places " + symbolText(p.symbol) + ", which is not defined");
                // Images place nothing, so only clips are followed.
                if (auto* child = clipOf(p.symbol)) {
                    if (state[child->id] == 1) throw MovieError(symbolText(child->id) + " contains itself");
                    if (state[child->id] == 0) visit(*child, level + 1);
                }
            }
        // A finished clip is not walked again, however many others place it. Marking it done
        // instead of clearing it keeps shared clips from looking like cycles.
        state[c.id] = 2;
    };
    // Starts from every clip, since a cycle need not be reachable from the main timeline.
    for (auto& c : clips)
        if (state[c.id] == 0) visit(c, 0);

    // The objects one instance makes at once: the most any of its frames
    // shows, each placed clip counting with what it makes in turn. Clips
    // placing each other many times over grow this by multiplication.
    const std::size_t cap = kMaxInstanceObjects;
    std::map<std::uint16_t, std::size_t> made;
    // If clip 3 shows 10 images it makes 10 objects; clip 4 showing clip 3 ten times makes 10 x (1
    // + 10) = 110. Each result is kept in made, so a clip placed many times is worked out once.
    // This ends only because the walk above has ruled out cycles.
    std::function<std::size_t(const ClipSymbol&)> objects = [&](const ClipSymbol& c) -> std::size_t {
        if (auto it = made.find(c.id); it != made.end()) return it->second;
        std::size_t most = 0;
        std::map<std::uint16_t, std::uint16_t> shown; // depth -> symbol
        for (auto& f : c.frames) {
            // An unchanged frame shows what the one before it did and cannot raise the maximum.
            if (&f != &c.frames.front() && !changes(f)) continue;
            for (auto depth : f.removes) shown.erase(depth);
            for (auto& p : f.places) shown[p.depth] = p.symbol;
            std::size_t n = 0;
            for (auto& [depth, symbol] : shown) {
                const ClipSymbol* child = clipOf(symbol);
                n += 1 + (child ? objects(*child) : 0);
                // Tested after each addition: a child's own result is at most cap, so n stays far
                // from overflowing.
                if (n > cap)
                    throw MovieError(symbolText(c.id) + " makes more than " + std::to_string(cap) +
                                     " display objects at once");
            }
            most = std::max(most, n);
        }
        made[c.id] = most;
        return most;
    };
    for (auto& c : clips) objects(c);
}

// Tags come out grouped as images, clips, code blocks and class bindings, whatever order they were
// read in. Nothing is written for contents that fail validation.
std::vector<Tag> MovieContents::toTags() const {
    validate();
    std::vector<Tag> out;
    for (auto& i : images) {
        BinaryWriter w;
        w.u16(i.id);
        w.bytes(i.data);
        out.push_back({tags::Image, w.take()});
    }
    for (auto& c : clips) out.push_back(clipTag(c));
    for (auto& cb : code) {
        BinaryWriter w;
        w.u32(cb.flags);
        w.cstring(cb.name);
        w.bytes(cb.code);
        out.push_back({tags::CodeBlock, w.take()});
    }
    if (!documentClass.empty() || !symbolClasses.empty()) {
        BinaryWriter w;
        // The document class takes an entry of its own, under id 0: with three bound symbols the
        // count is 4.
        std::size_t count = symbolClasses.size() + (documentClass.empty() ? 0 : 1);
        // The count field has 16 bits.
        if (count > 0xffff) throw MovieError("too many symbol classes");
        w.u16(static_cast<std::uint16_t>(count));
        if (!documentClass.empty()) {
            w.u16(kMainTimeline);
            w.cstring(documentClass);
        }
        for (auto& [id, name] : symbolClasses) {
            w.u16(id);
            w.cstring(name);
        }
        out.push_back({tags::SymbolClass, w.take()});
    }
    return out;
}

} // namespace ambrel
