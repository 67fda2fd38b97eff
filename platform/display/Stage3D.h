#pragma once
// The stage's 3D layers and their drawing contexts. There is no GPU behind
// this runtime: a request for a context is answered, in a later frame, with a
// context whose driver is the software renderer, "Software (Cairo)". Code that
// asks for hardware 3D therefore probes for real and finds none. Tests script
// other answers (a hardware driver text, an error, silence, a delay).
#include "platform/core/EventDispatcher.h"

#include <deque>
#include <memory>
#include <string>

namespace ambrel {

class Timer;
class Stage3D;

class Context3D : public EventDispatcher {
public:
    explicit Context3D(std::string driverInfo) : driverInfo_(std::move(driverInfo)) {}

    // "Disposed" once released.
    std::string driverInfo() const { return disposed_ ? "Disposed" : driverInfo_; }
    // Releases the context; recreate asks the runtime to hand out a new one
    // when the device loses it (there is no device here to lose it).
    void dispose(bool recreate = true);
    bool disposed() const { return disposed_; }

protected:
    std::string nativeClassName() const override { return "flash.display3D::Context3D"; }

private:
    friend class Stage3D;
    std::string driverInfo_;
    bool disposed_ = false;
    std::weak_ptr<Stage3D> owner_;
};

// How the next context request is answered (the test hook).
struct Context3DAnswer {
    enum class Kind { Context, Error, Silence, Throw } kind = Kind::Context;
    std::string driverInfo = "Software (Cairo)";
    std::string errorText = "Error #3702: Context3D not available.";
    // Ms after the request; 0 answers in the next frame.
    double delayMs = 0;
};

class Stage3D : public EventDispatcher {
public:
    static constexpr const char* CONTEXT3D_CREATE = "context3DCreate";
    static constexpr const char* SOFTWARE_DRIVER = "Software (Cairo)";

    Stage3D();
    ~Stage3D() override;

    // Answered in a later frame by "context3DCreate" (then context3D() holds
    // it) or "error" (an ErrorEvent). A new request replaces an unanswered
    // one. Throws Error #3709 when the scripted answer says so.
    void requestContext3D(const std::string& context3DRenderMode = "auto", const std::string& profile = "baseline");
    std::shared_ptr<Context3D> context3D() const { return context_; }
    int requests() const { return requests_; }

    // --- test hook: answers for the next requests, in order (then the
    //     software context again) ---
    static void scriptAnswer(const Context3DAnswer& answer);
    static void clearScript();

protected:
    std::string nativeClassName() const override { return "flash.display::Stage3D"; }

private:
    friend class Context3D;
    void answer(const Context3DAnswer& a);

    std::shared_ptr<Context3D> context_;
    std::shared_ptr<Timer> pending_;
    int requests_ = 0;
};

} // namespace ambrel
