/*
 * The event kinds add their payload as public fields on top of Event, which holds the type string.
 * Each overrides clone() to rebuild itself through its own constructor, so a copy carries the
 * payload and keeps its dynamic type. nativeClassName() supplies the name that
 * Object::qualifiedClassName() falls back to when no registered name is found. The error kinds
 * share text and errorID through ErrorEvent, so a handler can read both through that base.
 */
#pragma once
// The event kinds shared by the platform's services (loading, network,
// errors, status).
#include "platform/core/Event.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace ambrel {

class ProgressEvent : public Event {
public:
    static constexpr const char* PROGRESS = "progress";
    // Both counts default to 0, so a caller that computes a fraction must check bytesTotal first:
    // 0 / 0 in doubles gives NaN.
    ProgressEvent(std::string type, double bytesLoaded = 0, double bytesTotal = 0)
        : Event(std::move(type)), bytesLoaded(bytesLoaded), bytesTotal(bytesTotal) {}
    double bytesLoaded;
    double bytesTotal;
    std::shared_ptr<Event> clone() const override {
        return std::make_shared<ProgressEvent>(type(), bytesLoaded, bytesTotal);
    }

protected:
    std::string nativeClassName() const override { return "flash.events::ProgressEvent"; }
};

class ErrorEvent : public Event {
public:
    static constexpr const char* ERROR = "error";
    ErrorEvent(std::string type, std::string text = {}, int errorID = 0)
        : Event(std::move(type)), text(std::move(text)), errorID(errorID) {}
    std::string text;
    int errorID;
    // A subclass has to override this again, since the inherited version would build a plain
    // ErrorEvent and lose the subclass's type.
    std::shared_ptr<Event> clone() const override { return std::make_shared<ErrorEvent>(type(), text, errorID); }

protected:
    std::string nativeClassName() const override { return "flash.events::ErrorEvent"; }
};

class IOErrorEvent : public ErrorEvent {
public:
    static constexpr const char* IO_ERROR = "ioError";
    explicit IOErrorEvent(std::string text = {}, int errorID = 2032) : ErrorEvent(IO_ERROR, std::move(text), errorID) {}
    // The constructor fixes the type to IO_ERROR, so only the text and the number need passing on.
    std::shared_ptr<Event> clone() const override { return std::make_shared<IOErrorEvent>(text, errorID); }

protected:
    std::string nativeClassName() const override { return "flash.events::IOErrorEvent"; }
};

class SecurityErrorEvent : public ErrorEvent {
public:
    static constexpr const char* SECURITY_ERROR = "securityError";
    explicit SecurityErrorEvent(std::string text = {}, int errorID = 2048)
        : ErrorEvent(SECURITY_ERROR, std::move(text), errorID) {}
    std::shared_ptr<Event> clone() const override { return std::make_shared<SecurityErrorEvent>(text, errorID); }

protected:
    std::string nativeClassName() const override { return "flash.events::SecurityErrorEvent"; }
};

class HTTPStatusEvent : public Event {
public:
    static constexpr const char* HTTP_STATUS = "httpStatus";
    static constexpr const char* HTTP_RESPONSE_STATUS = "httpResponseStatus";
    HTTPStatusEvent(std::string type, int status, std::vector<std::pair<std::string, std::string>> headers = {},
                    std::string responseURL = {})
        : Event(std::move(type)), status(status), responseHeaders(std::move(headers)),
          responseURL(std::move(responseURL)) {}
    int status;
    // A vector of pairs rather than a map, so the order of the headers and repeated names survive.
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    std::string responseURL;
    std::shared_ptr<Event> clone() const override {
        return std::make_shared<HTTPStatusEvent>(type(), status, responseHeaders, responseURL);
    }

protected:
    std::string nativeClassName() const override { return "flash.events::HTTPStatusEvent"; }
};

class StatusEvent : public Event {
public:
    static constexpr const char* STATUS = "status";
    StatusEvent(std::string type, std::string code, std::string level)
        : Event(std::move(type)), code(std::move(code)), level(std::move(level)) {}
    std::string code;
    std::string level;
    std::shared_ptr<Event> clone() const override { return std::make_shared<StatusEvent>(type(), code, level); }

protected:
    std::string nativeClassName() const override { return "flash.events::StatusEvent"; }
};

class UncaughtErrorEvent : public ErrorEvent {
public:
    static constexpr const char* UNCAUGHT_ERROR = "uncaughtError";
    // The message lands in the inherited text field, and errorID keeps the base default of 0.
    UncaughtErrorEvent(std::exception_ptr error, std::string message)
        : ErrorEvent(UNCAUGHT_ERROR, std::move(message)), error(std::move(error)) {}
    // Copying an exception_ptr shares the exception, so an event and its clone refer to the same
    // one and either can rethrow it.
    std::exception_ptr error;
    std::shared_ptr<Event> clone() const override { return std::make_shared<UncaughtErrorEvent>(error, text); }

protected:
    std::string nativeClassName() const override { return "flash.events::UncaughtErrorEvent"; }
};

} // namespace ambrel
