/*
 * Drives one creature as a state machine counted in update() calls, not in time. Each state change
 * sets tick_ back to 0; wait_ holds the length of the hidden and the standing state, while rising
 * and sinking take 8 ticks and a struck picture 16. build() must run before a picture can show.
 * tryHit() cuts into the cycle from outside, and goHidden() closes it on both ways round.
 */
#include "shell/loading/Critter.h"

#include "shell/loading/MaxLoading.h"

#include "platform/display/Stage.h"
#include "platform/util/Random.h"

#include <cmath>

namespace loading {

using namespace ambrel;

namespace {
double draw() { return util::Random::global().random(); }
} // namespace

Critter::Critter(std::string idleFile, std::string hitFile, double areaW, double areaH, int firstWait)
    : idleFile_(std::move(idleFile)), hitFile_(std::move(hitFile)), wait_(firstWait), areaW_(areaW), areaH_(areaH) {
    setMouseEnabled(false);
    setMouseChildren(false);
    setVisible(false);
}

// Both pictures hang from their bottom centre, so the scaling in update() grows the creature
// upward from a fixed foot point.
void Critter::build() {
    idle_ = MaxLoading::art(idleFile_, "bc");
    hit_ = MaxLoading::art(hitFile_, "bc");
    hit_->setVisible(false);
    addChild(idle_);
    addChild(hit_);
}

void Critter::goHidden() {
    setVisible(false);
    state_ = ST_HIDDEN;
    tick_ = 0;
    // With a draw from 0 up to but not including 1 this waits 14 to 43 ticks.
    wait_ = 14 + static_cast<int>(std::floor(draw() * 30));
}

void Critter::update() {
    ++tick_;
    switch (state_) {
    case ST_HIDDEN:
        if (tick_ >= wait_) {
            // In a 1000 by 600 area x falls between 200 and 800 and y between 210 and 450.
            setX(areaW_ * 0.2 + draw() * areaW_ * 0.6);
            setY(areaH_ * 0.35 + draw() * areaH_ * 0.4);
            if (idle_) idle_->setVisible(true);
            if (hit_) hit_->setVisible(false);
            setScaleX(0.8);
            setScaleY(0.55);
            setAlpha(0);
            setVisible(true);
            state_ = ST_RISE;
            tick_ = 0;
        }
        break;
    case ST_RISE:
        setScaleY(0.55 + 0.45 * tick_ / 8.0);
        setScaleX(0.8 + 0.2 * tick_ / 8.0);
        setAlpha(tick_ / 8.0);
        if (tick_ >= 8) {
            setScaleX(1);
            setScaleY(1);
            state_ = ST_UP;
            tick_ = 0;
            wait_ = 18 + static_cast<int>(std::floor(draw() * 18));
        }
        break;
    case ST_UP:
        if (tick_ >= wait_) {
            state_ = ST_DOWN;
            tick_ = 0;
        }
        break;
    case ST_DOWN:
        setScaleY(1 - 0.45 * tick_ / 8.0);
        setAlpha(1 - tick_ / 8.0);
        if (tick_ >= 8) goHidden();
        break;
    case ST_HIT:
        // The struck picture holds its alpha for 8 ticks, then fades: at tick 12 it is 0.5 and at
        // 16 it is 0.
        if (tick_ > 8) setAlpha(1 - (tick_ - 8) / 8.0);
        if (tick_ >= 16) goHidden();
        break;
    default:
        break;
    }
}

bool Critter::tryHit(double x, double y) {
    // A creature already struck is refused, so one rise scores once at most.
    if (!canBeHit() || !visible()) return false;
    // A box test in stage coordinates; an empty box (no picture) holds no point.
    DisplayObjectRef space = self<DisplayObject>();
    while (auto p = space->parent()) space = p;
    const Rectangle box = getBounds(*space);
    if (box.width <= 0 || box.height <= 0) return false;
    if (x < box.x || y < box.y || x > box.x + box.width || y > box.y + box.height) return false;
    if (idle_) idle_->setVisible(false);
    if (hit_) hit_->setVisible(true);
    setScaleX(1);
    setScaleY(1);
    state_ = ST_HIT;
    tick_ = 0;
    return true;
}

void Critter::dispose() {
    MaxLoading::disposeArt(idle_);
    MaxLoading::disposeArt(hit_);
    idle_.reset();
    hit_.reset();
    if (auto p = parent()) p->removeChild(self<DisplayObject>());
}

} // namespace loading
