/*
 * Plays timelines: a hook that runs before enter-frame calls tick, which lets advanceAll move the
 * playing clips at most once per frame period. Ticks and the navigation methods both end in
 * showFrame, which compares the children placed by the last frame with those the new frame wants,
 * then removes, creates or updates them. The clips share a registry that the constructor fills and
 * the destructor empties. Frames count from 1, and a current frame of 0 means none has been shown
 * yet.
 */
#include "platform/display/MovieClip.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <map>

namespace ambrel {

namespace {

// Every live clip, so the frame loop can move the playing ones whether or
// not they are on the stage. Keyed by address; the id guards against reuse.
// Never destroyed: a clip kept by another library's static (a loaded module's
// stage reference) may die at exit after this file's statics have.
std::map<MovieClip*, std::uint64_t>& registry() {
    static auto* r = new std::map<MovieClip*, std::uint64_t>;
    return *r;
}

struct Ticker {
    std::weak_ptr<int> token; // expires when the runtime drops its hooks
    double nextTickMs = 0;
};

Ticker& ticker() {
    static Ticker t;
    return t;
}

// The playheads move once per frame period, however many frames the loop
// runs in between (timers may add frames).
void tick() {
    auto& rt = Runtime::instance();
    double now = rt.nowMs();
    double period = 1000.0 / rt.frameRate();
    auto& t = ticker();
    // Half a millisecond of tolerance: a tick due at 1000 already runs at 999.6, so timer jitter
    // does not cost a whole frame.
    if (now + 0.5 < t.nextTickMs) return;
    // Adding to the due time, not to now, keeps the average rate. At 25 frames a second a tick due
    // at 1000 that runs at 1010 sets the next to 1040. More than a period late, say at 1050, it
    // starts afresh from now, at 1090, so missed ticks are not made up in a burst.
    t.nextTickMs = now - t.nextTickMs > period ? now + period : t.nextTickMs + period;
    MovieClip::advanceAll();
}

void ensureTicker() {
    auto& t = ticker();
    // The hook's lambda holds the only lasting strong reference to the token. Once the runtime
    // drops the hook the token expires, and the next clip constructed installs a new hook.
    if (!t.token.expired()) return;
    auto token = std::make_shared<int>(0);
    t.token = token;
    auto& rt = Runtime::instance();
    t.nextTickMs = rt.nowMs() + 1000.0 / rt.frameRate();
    rt.addHook(Runtime::Hook::BeforeEnterFrame, [token] { tick(); });
}

const Timeline& emptyTimeline() {
    static const Timeline t{{{}}, {}, {}};
    return t;
}

} // namespace

// A timeline without frames counts as none, since clampFrame needs an upper bound of at least 1.
// The context current at construction is kept, and later ticks run this clip's frame changes in
// it.
MovieClip::MovieClip(std::shared_ptr<const Timeline> timeline)
    : timeline_(timeline && timeline->frameCount() > 0 ? std::move(timeline) : nullptr),
      context_(ExecutionContext::current()) {
    registry()[this] = objectId();
    ensureTicker();
}

MovieClip::~MovieClip() { registry().erase(this); }

std::shared_ptr<MovieClip> MovieClip::create(std::shared_ptr<const Timeline> timeline) {
    auto mc = std::make_shared<MovieClip>(std::move(timeline));
    // The first frame waits until make_shared is done, because weak_from_this yields nothing
    // inside the constructor.
    mc->constructFrame();
    return mc;
}

void MovieClip::constructFrame() {
    if (current_ == 0) showFrame(1);
}

int MovieClip::totalFrames() const { return static_cast<int>((timeline_ ? *timeline_ : emptyTimeline()).frameCount()); }

const std::vector<FrameLabel>& MovieClip::currentLabels() const {
    return (timeline_ ? *timeline_ : emptyTimeline()).labels;
}

std::string MovieClip::currentLabel() const {
    const FrameLabel* best = nullptr;
    // The nearest label at or before the current frame wins: with labels at 1 and 5, frame 3 gives
    // the first and frame 7 the second. Before the first label the result is empty.
    for (auto& l : currentLabels())
        if (l.frame <= currentFrame() && (!best || l.frame >= best->frame)) best = &l;
    return best ? best->name : std::string();
}

std::string MovieClip::currentFrameLabel() const {
    for (auto& l : currentLabels())
        if (l.frame == currentFrame()) return l.name;
    return {};
}

std::optional<int> MovieClip::frameOfLabel(const std::string& label) const {
    for (auto& l : currentLabels())
        if (l.name == label) return l.frame;
    return std::nullopt;
}

int MovieClip::resolve(const std::string& label) const {
    auto f = frameOfLabel(label);
    if (!f) throw ArgumentError("Error #2109: Frame label " + label + " not found in scene Scene 1.", 2109);
    return *f;
}

// Frames out of range go to the nearest end: in a clip of 10 frames, 0 becomes 1 and 99 becomes
// 10.
int MovieClip::clampFrame(int frame) const { return std::clamp(frame, 1, totalFrames()); }

void MovieClip::play() { playing_ = true; }
void MovieClip::stop() { playing_ = false; }

void MovieClip::nextFrame() {
    playing_ = false;
    showFrame(clampFrame(currentFrame() + 1));
}

void MovieClip::prevFrame() {
    playing_ = false;
    showFrame(clampFrame(currentFrame() - 1));
}

void MovieClip::gotoAndStop(int frame) {
    playing_ = false;
    showFrame(clampFrame(frame));
}

void MovieClip::gotoAndStop(const std::string& label) {
    // Resolved first, so an unknown label throws before the clip's play state or frame has
    // changed.
    int f = resolve(label);
    playing_ = false;
    showFrame(clampFrame(f));
}

void MovieClip::gotoAndPlay(int frame) {
    playing_ = true;
    showFrame(clampFrame(frame));
}

void MovieClip::gotoAndPlay(const std::string& label) {
    int f = resolve(label);
    playing_ = true;
    showFrame(clampFrame(f));
}

// Going to the frame already shown does nothing, so its children are not rebuilt or put back in
// place.
void MovieClip::showFrame(int frame) {
    if (frame == current_) return;
    const auto& tl = timeline_ ? *timeline_ : emptyTimeline();
    if (frame < 1 || frame > static_cast<int>(tl.frameCount())) return;
    // Adding and removing children can run code that drops the last outside reference to this
    // clip.
    auto keepAlive = weak_from_this().lock();
    auto wanted = tl.displayList(static_cast<std::size_t>(frame));
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const FramePlacement& a, const FramePlacement& b) { return a.depth < b.depth; });
    // Set before the children change, so code run by their creation or removal already sees the
    // new frame number.
    current_ = frame;

    // Children the new frame keeps (same depth, same character).
    std::vector<Placed> next;
    std::vector<bool> kept(placed_.size(), false);
    std::vector<DisplayObjectRef> keptObj(wanted.size());
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        for (std::size_t i = 0; i < placed_.size(); ++i) {
            // Each old child serves one placement at most. A child that code has removed or moved
            // to another parent does not match, so the frame creates a new one.
            if (kept[i]) continue;
            auto o = placed_[i].object.lock();
            if (o && o->parentObject() == this && placed_[i].depth == wanted[w].depth &&
                placed_[i].characterId == wanted[w].characterId) {
                kept[i] = true;
                keptObj[w] = o;
                break;
            }
        }
    }
    // Leaving children go first, so their removal notices precede the new ones.
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        if (kept[i]) continue;
        auto o = placed_[i].object.lock();
        if (o && o->parentObject() == this) removeChild(o);
    }
    DisplayObjectRef below;
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        const auto& p = wanted[w];
        auto o = keptObj[w];
        if (!o) {
            if (!p.create) continue;
            o = p.create();
            if (!o) continue;
            if (!p.name.empty()) o->setName(p.name);
            o->setMatrix(p.matrix);
            if (p.colorTransform) o->setColorTransform(*p.colorTransform);
            int index = 0;
            // Each new child goes directly above the placement before it, and the first goes to
            // the bottom. From A at depth 1 and B at depth 2 to A and C, A stays, B is removed and
            // C enters at A's index plus 1.
            if (below && below->parentObject() == this) index = getChildIndex(below) + 1;
            addChildAt(o, std::min(index, numChildren()));
        } else {
            if (!(o->matrix() == p.matrix)) o->setMatrix(p.matrix);
            if (p.colorTransform) o->setColorTransform(*p.colorTransform);
        }
        next.push_back({p.depth, p.characterId, o});
        below = o;
    }
    placed_ = std::move(next);
    invalidate();
}

void MovieClip::advanceAll() {
    // Works on a copy, because showing a frame can create or destroy clips and so change the
    // registry. Clips created during the pass wait for the next tick.
    std::vector<std::pair<MovieClip*, std::uint64_t>> clips(registry().begin(), registry().end());
    for (auto& entry : clips) {
        // Plain variables rather than a structured binding: the lambda below
        // captures the clip, and not every compiler lets a lambda capture a binding.
        MovieClip* mc = entry.first;
        const std::uint64_t id = entry.second;
        // An earlier clip's frame may have destroyed this one.
        auto it = registry().find(mc);
        if (it == registry().end() || it->second != id) continue;
        // Holds the clip for the rest of its turn, and skips one that no shared pointer owns, such
        // as a clip still under construction.
        auto owner = mc->weak_from_this().lock();
        if (!owner) continue;
        // Clips whose context has stopped stay on their frame.
        if (mc->context_ && !mc->context_->alive()) continue;
        // A clip that has shown nothing yet gets frame 1 on this tick and advances from the next
        // one.
        if (mc->current_ == 0) {
            mc->showFrame(1);
            continue;
        }
        if (!mc->playing_ || mc->totalFrames() < 2) continue;
        // The last frame wraps to the first: a clip of 3 frames runs 1, 2, 3, 1.
        int next = mc->current_ >= mc->totalFrames() ? 1 : mc->current_ + 1;
        mc->context_ ? (void)mc->context_->invoke([&] { mc->showFrame(next); }) : mc->showFrame(next);
    }
}

ClassRef MovieClip::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<MovieClip>(kClassName)
        .base(Sprite::kClassName)
        .factory([](const Args&) { return MovieClip::create(nullptr); })
        .property("currentFrame", &MovieClip::currentFrame)
        .property("totalFrames", &MovieClip::totalFrames)
        .method("play", &MovieClip::play)
        .method("stop", &MovieClip::stop)
        .methodRaw(
            "gotoAndStop",
            [](MovieClip& m, const Args& a) {
        // The argument's type picks the overload, so the string "5" is looked up as a label while
        // the number 5 is a frame.
        if (argAt(a, 0).isString()) m.gotoAndStop(argAt(a, 0).toString());
        else m.gotoAndStop(argAt(a, 0).toInt32());
        return Value();
            })
        .methodRaw(
            "gotoAndPlay",
            [](MovieClip& m, const Args& a) {
        if (argAt(a, 0).isString()) m.gotoAndPlay(argAt(a, 0).toString());
        else m.gotoAndPlay(argAt(a, 0).toInt32());
        return Value();
            })
        .registerIn(domain);
}

} // namespace ambrel
