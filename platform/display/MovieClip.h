#pragma once
// A sprite with a timeline: frames that each list the children they show
// (by depth, with instance names and matrices), frame labels, and a playhead
// that advances at the frame rate while playing, on the stage or not.
#include "platform/display/Sprite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

// One child a frame shows. A child at the same depth with the same
// character in the next frame is the same object (only its transform is
// updated); otherwise a new one is made.
struct FramePlacement {
    int depth = 0;
    std::uint32_t characterId = 0;
    std::string name; // empty: the default instance name
    Matrix matrix;
    std::optional<ColorTransform> colorTransform;
    std::function<std::shared_ptr<DisplayObject>()> create;
};

struct FrameLabel {
    std::string name;
    int frame = 1; // 1-based
};

struct Timeline {
    std::vector<std::vector<FramePlacement>> frames; // display lists, at least one
    std::vector<FrameLabel> labels;
    // Empty: frame n shows frames[n - 1]. Otherwise there are shows.size()
    // frames and frame n shows frames[shows[n - 1]], so frames that change
    // nothing share one list instead of each holding a copy.
    std::vector<std::uint32_t> shows;

    std::size_t frameCount() const { return shows.empty() ? frames.size() : shows.size(); }
    // frame is 1-based and within frameCount().
    const std::vector<FramePlacement>& displayList(std::size_t frame) const {
        return frames[shows.empty() ? frame - 1 : shows[frame - 1]];
    }
};

class MovieClip : public Sprite {
public:
    // The name code reaches this class by; declareClass (in MovieClip.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.display.MovieClip";
    static ClassRef declareClass(ApplicationDomain& domain);

    // No timeline: one empty frame.
    explicit MovieClip(std::shared_ptr<const Timeline> timeline = nullptr);
    ~MovieClip() override;

    // Builds the first frame's children (called by makers of clips after
    // construction, when shared_from_this works).
    static std::shared_ptr<MovieClip> create(std::shared_ptr<const Timeline> timeline);
    // Builds the first frame if it is not built yet (for clips made with
    // make_shared by subclasses or loaders).
    void constructFrame();

    int currentFrame() const { return current_ < 1 ? 1 : current_; }
    int totalFrames() const;
    // The label of the current frame or the latest one before it; empty if none.
    std::string currentLabel() const;
    // The label placed exactly on the current frame; empty if none.
    std::string currentFrameLabel() const;
    const std::vector<FrameLabel>& currentLabels() const;
    bool isPlaying() const { return playing_; }

    void play();
    void stop();
    void nextFrame();
    void prevFrame();
    // Frame numbers are clamped to 1..totalFrames; an unknown label raises ArgumentError.
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);

    // The frame a label names, if any.
    std::optional<int> frameOfLabel(const std::string& label) const;

    // Moves every playing clip one frame (the frame loop does this).
    static void advanceAll();

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    void showFrame(int frame);
    int resolve(const std::string& label) const;
    int clampFrame(int frame) const;

    std::shared_ptr<const Timeline> timeline_;
    std::shared_ptr<ExecutionContext> context_;
    int current_ = 0; // 0 until the first frame is built
    bool playing_ = true;
    struct Placed {
        int depth;
        std::uint32_t characterId;
        std::weak_ptr<DisplayObject> object;
    };
    std::vector<Placed> placed_;
};

using MovieClipRef = std::shared_ptr<MovieClip>;

} // namespace ambrel
