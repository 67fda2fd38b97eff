#pragma once
// Shared pieces of the display tests: a fresh runtime and stage per test,
// boxes drawn with Graphics, and a log of the events that reach listeners.
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Mouse.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include "support/PlatformTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ambrel::testing {

inline std::shared_ptr<Sprite> box(double x, double y, double w, double h, std::uint32_t color = 0xFF0000,
                                   double alpha = 1.0) {
    auto s = std::make_shared<Sprite>();
    s->graphics()->beginFill(color, alpha);
    s->graphics()->drawRect(0, 0, w, h);
    s->graphics()->endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

inline std::shared_ptr<Shape> shapeBox(double x, double y, double w, double h, std::uint32_t color = 0x00FF00) {
    auto s = std::make_shared<Shape>();
    s->graphics()->beginFill(color, 1);
    s->graphics()->drawRect(0, 0, w, h);
    s->graphics()->endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

// Records "<tag> <type>" (and the phase, when asked) for each event seen.
class EventLog {
public:
    FunctionRef record(const std::string& tag, bool withPhase = false) {
        return listener<Event>([this, tag, withPhase](Event& e) {
            std::string line = tag + " " + e.type();
            if (withPhase) line += " " + std::to_string(e.eventPhase());
            lines.push_back(line);
        });
    }
    void listen(const std::shared_ptr<EventDispatcher>& d, const std::string& tag,
                const std::vector<std::string>& types, bool capture = false) {
        for (auto& t : types) d->addEventListener(t, record(tag), capture);
    }
    std::vector<std::string> lines;
};

class DisplayTest : public testsupport::PlatformTest {
protected:
    void SetUp() override { stage = std::make_shared<Stage>(400, 300); }
    // Stage and screen are the same size here, so screen points are stage points.
    void tapAt(double x, double y) {
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    std::shared_ptr<Stage> stage;
};

} // namespace ambrel::testing
