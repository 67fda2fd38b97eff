#pragma once
// One fire creature of the waiting mini-game: hidden for a while, it rises
// at a random place of the play area, stays up, sinks and hides again; a
// press inside its bounding box while it rises or stands scores and shows
// its struck picture, which fades. It takes no pointer input itself: the
// screen asks it with `tryHit`.
#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace loading {

class Critter : public ambrel::Sprite {
public:
    static constexpr int ST_HIDDEN = 0, ST_RISE = 1, ST_UP = 2, ST_DOWN = 3, ST_HIT = 4;

    Critter(std::string idleFile, std::string hitFile, double areaW, double areaH, int firstWait);
    void build(); // makes the two pictures; needs the object to be owned

    void update();
    bool canBeHit() const { return state_ == ST_RISE || state_ == ST_UP; }
    // x, y in stage coordinates.
    bool tryHit(double x, double y);
    void dispose();

    int state() const { return state_; }
    int tick() const { return tick_; }
    int wait() const { return wait_; }
    const std::shared_ptr<ambrel::Sprite>& idle() const { return idle_; }
    const std::shared_ptr<ambrel::Sprite>& struck() const { return hit_; }

protected:
    std::string nativeClassName() const override { return "Critter"; }

private:
    void goHidden();

    std::string idleFile_, hitFile_;
    std::shared_ptr<ambrel::Sprite> idle_, hit_;
    int state_ = ST_HIDDEN, wait_ = 0, tick_ = 0;
    double areaW_, areaH_;
};

} // namespace loading
