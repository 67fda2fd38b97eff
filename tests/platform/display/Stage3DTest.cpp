// The stage's 3D layers: every context request is answered in a later frame,
// by the software driver unless a test scripts another answer.
#include "platform/display/Stage3D.h"
#include "platform/core/Events.h"
#include "platform/display/Stage.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ambrel {
namespace {

class Stage3DTest : public testsupport::PlatformTest {
protected:
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::vector<std::string> seen;

    // Returns the stage's first layer with listeners that turn each answer into one line in seen:
    // "create" with the driver's name, or "error" with the message.
    std::shared_ptr<Stage3D> listened() {
        auto s3d = stage->stage3Ds().at(0);
        // The layer holds this listener, so capturing the layer strongly would make a cycle that
        // keeps it alive. The weak pointer is locked only while the event runs.
        s3d->addEventListener(Stage3D::CONTEXT3D_CREATE, listener<Event>([this, w = std::weak_ptr(s3d)](Event&) {
                                  auto s = w.lock();
                                  seen.push_back("create " +
                                                 (s && s->context3D() ? s->context3D()->driverInfo() : "-"));
                              }));
        s3d->addEventListener(ErrorEvent::ERROR,
                              listener<ErrorEvent>([this](ErrorEvent& e) { seen.push_back("error " + e.text); }));
        return s3d;
    }
};

TEST_F(Stage3DTest, TheStageOffersOneLayerUnlessTheHostSaysOtherwise) {
    EXPECT_EQ(stage->stage3Ds().size(), 1u);
    // Asking twice must give the same layer object, otherwise listeners added through one call
    // would be lost to the next.
    EXPECT_EQ(stage->stage3Ds().at(0), stage->stage3Ds().at(0));
    auto none = std::make_shared<Stage>();
    none->setStage3DCount(0);
    EXPECT_TRUE(none->stage3Ds().empty());
}

TEST_F(Stage3DTest, ARequestIsAnsweredInALaterFrameWithTheSoftwareDriver) {
    auto s3d = listened();
    s3d->requestContext3D("auto", "baseline");
    // The request itself neither calls listeners nor sets a context; both happen during the next
    // frame.
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(s3d->context3D());
    Runtime::instance().runFrame();
    ASSERT_EQ(seen, std::vector<std::string>{"create Software (Cairo)"});
    auto c = s3d->context3D();
    ASSERT_TRUE(c);
    // The local reference keeps the context object usable after disposal, so its state can still
    // be read, while the layer no longer hands it out.
    c->dispose(false);
    EXPECT_TRUE(c->disposed());
    EXPECT_EQ(c->driverInfo(), "Disposed");
    EXPECT_FALSE(s3d->context3D());
}

TEST_F(Stage3DTest, ScriptedAnswersComeInOrderThenTheSoftwareDriverAgain) {
    auto s3d = listened();
    Context3DAnswer hw;
    hw.driverInfo = "OpenGL ES 3.2 (Mali-G76)";
    hw.delayMs = 6000;
    // Scripted answers form a queue, and each request takes the next one: a slow driver, an error,
    // silence, then a refusal.
    Stage3D::scriptAnswer(hw);
    Context3DAnswer err;
    err.kind = Context3DAnswer::Kind::Error;
    Stage3D::scriptAnswer(err);
    Context3DAnswer quiet;
    quiet.kind = Context3DAnswer::Kind::Silence;
    Stage3D::scriptAnswer(quiet);
    Context3DAnswer refuse;
    refuse.kind = Context3DAnswer::Kind::Throw;
    Stage3D::scriptAnswer(refuse);

    s3d->requestContext3D();
    // The answer is due at exactly 6000 ms: nothing at 5999, and the one further millisecond
    // brings it.
    Runtime::instance().advance(5999);
    EXPECT_TRUE(seen.empty());
    Runtime::instance().advance(1);
    EXPECT_EQ(seen, std::vector<std::string>{"create OpenGL ES 3.2 (Mali-G76)"});

    s3d->requestContext3D();
    Runtime::instance().advance(10);
    EXPECT_EQ(seen.back(), "error Error #3702: Context3D not available.");

    seen.clear();
    s3d->requestContext3D();
    // A silent answer sends neither a context nor an error, even after a whole minute.
    Runtime::instance().advance(60000);
    EXPECT_TRUE(seen.empty());

    // The refusal is thrown by the call itself instead of arriving as an event. It uses up the
    // last scripted answer, so the next request gets the software driver.
    EXPECT_THROW(s3d->requestContext3D(), ScriptError);
    s3d->requestContext3D();
    Runtime::instance().advance(10);
    EXPECT_EQ(seen, std::vector<std::string>{"create Software (Cairo)"});
    // The refused request counts too: three answered or silent ones, the one that threw and the
    // final one.
    EXPECT_EQ(s3d->requests(), 5);
}

TEST_F(Stage3DTest, ALayerThatGoesAwayAnswersNothing) {
    Context3DAnswer slow;
    slow.delayMs = 100;
    Stage3D::scriptAnswer(slow);
    bool answered = false;
    {
        // The layer dies at the end of this block with its answer still 100 ms away. Advancing 200
        // ms passes the due time, and the listener must not run.
        auto s3d = std::make_shared<Stage3D>();
        s3d->addEventListener(Stage3D::CONTEXT3D_CREATE, listener<Event>([&](Event&) { answered = true; }));
        s3d->requestContext3D();
    }
    Runtime::instance().advance(200);
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace ambrel
