/*
 * Posts one progress value to the web services and reports how it ended. saveNoviceProcess fills
 * in the form variables and hands the request to a new Save, which enters itself in the inFlight
 * list, listens for four kinds of event and starts loading. Those events, and a load that throws,
 * all end in Save::finish, which takes the entry off the list and runs the call-back. The list is
 * shared state: it keeps a running Save alive, and pending() reports its size.
 */
#include "shell/register/NewbieSPHelper.h"

#include "framework/core/ComponentSetting.h"
#include "platform/core/Event.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/net/LimitedRequest.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Random.h"
#include "platform/util/Trace.h"

#include <vector>

namespace register_ {

using namespace ambrel;
using com::quillsen::ui::ComponentSetting;

namespace {

// One save in flight: it keeps its request until the outcome, which the
// call-back gets once.
class Save : public Object {
public:
    void start(const URLRequestRef& request, FunctionRef callBack);

private:
    void onComplete(Event& e) { finish(e.clone()); }
    // Also takes security errors, so the call-back meets a single error type whatever went wrong.
    // A status of 404 gives "updateplayernovice: the server answered 404"; a status below 400
    // means that no HTTP error explains the failure, and the text says so.
    void onStatusError(Event&) {
        finish(std::make_shared<IOErrorEvent>(std::string(NewbieSPHelper::SERVICE) +
                                              (request_->status() >= 400
                                                   ? ": the server answered " + std::to_string(request_->status())
                                                   : ": the answer could not be fetched")));
    }
    void onTimeout(Event&) {
        finish(std::make_shared<IOErrorEvent>(std::string(NewbieSPHelper::SERVICE) + ": no answer within " +
                                              numberToString(NewbieSPHelper::kTimeoutMs) + " ms"));
    }
    void finish(const EventRef& outcome);

    LimitedRequestRef request_;
    FunctionRef callBack_;
};

// Owns the running saves. saveNoviceProcess drops its own pointer on return, so an entry must stay
// here until finish removes it.
std::vector<std::shared_ptr<Save>>& inFlight() {
    static std::vector<std::shared_ptr<Save>> saves;
    return saves;
}

void Save::start(const URLRequestRef& request, FunctionRef callBack) {
    callBack_ = std::move(callBack);
    request_ = std::make_shared<LimitedRequest>();
    request_->maxBodyBytes = NewbieSPHelper::kMaxAnswerBytes;
    request_->timeoutMs = NewbieSPHelper::kTimeoutMs;
    // The listeners and the list entry are in place before load is called, so an outcome that
    // comes early still finds its handler and an entry to remove.
    auto me = self<Save>();
    request_->addEventListener(Event::COMPLETE, Function::bind(me, &Save::onComplete));
    request_->addEventListener(IOErrorEvent::IO_ERROR, Function::bind(me, &Save::onStatusError));
    request_->addEventListener(SecurityErrorEvent::SECURITY_ERROR, Function::bind(me, &Save::onStatusError));
    request_->addEventListener(RequestTimeoutEvent::REQUEST_TIMEOUT, Function::bind(me, &Save::onTimeout));
    inFlight().push_back(me);
    try {
        request_->load(request);
    } catch (const std::exception&) {
        // An address the loader refuses at once fails as the network would,
        // in a later frame.
        std::weak_ptr<Save> weak = me;
        // Posted rather than called directly, so the caller of saveNoviceProcess gets control back
        // before its call-back runs. The weak pointer lets the posted step do nothing if the save
        // is gone by then.
        Runtime::instance().post([weak] {
            if (auto s = weak.lock())
                s->finish(std::make_shared<IOErrorEvent>(std::string(NewbieSPHelper::SERVICE) +
                                                         ": the request could not be sent"));
        });
    }
}

void Save::finish(const EventRef& outcome) {
    // Erasing the list entry may drop the last other reference to this object; this one keeps the
    // members valid to the end of the method.
    auto keep = self<Save>();
    auto& saves = inFlight();
    for (auto it = saves.begin(); it != saves.end(); ++it)
        if (it->get() == this) {
            saves.erase(it);
            break;
        }
    // Taken out of the member before it is run, so a second outcome finds no call-back and cannot
    // run it twice. The list entry is already gone, so the call-back may start another save, and
    // pending() no longer counts this one.
    auto callBack = std::move(callBack_);
    callBack_.reset();
    if (outcome->type() != Event::COMPLETE)
        util::trace(std::string("NewbieSPHelper: ") + static_cast<const ErrorEvent&>(*outcome).text);
    if (callBack) callBack->callGuarded({Value(std::static_pointer_cast<Object>(outcome))});
}

} // namespace

void NewbieSPHelper::saveNoviceProcess(const ObjectRef& userInfo, std::int32_t value, const FunctionRef& callBack) {
    // The record changes at once, before the server has answered, and a failed save does not put
    // the old value back.
    if (userInfo) setMember(userInfo, "noviceProcess", Value(value));
    auto vars = std::make_shared<URLVariables>();
    vars->set("op", "1");
    vars->set("userid", getMember(userInfo, "userId").toString());
    vars->set("noviceprocess", std::to_string(value));
    vars->set("tutorial", "0");
    vars->set("key", getMember(userInfo, "key").toString());
    vars->set("rnd", numberToString(util::Random::global().random()));
    auto request = std::make_shared<URLRequest>(ComponentSetting::REQUEST_PATH + SERVICE);
    request->method = URLRequestMethod::POST;
    request->data = Value(vars);
    std::make_shared<Save>()->start(request, callBack);
}

std::size_t NewbieSPHelper::pending() { return inFlight().size(); }

ClassRef NewbieSPHelper::declareClass(ApplicationDomain& domain) {
    // Built on plain Object because the helper has no instances. A default argument does not
    // travel with a function pointer, so the save is declared raw and picks record, value and
    // call-back by position.
    return ClassBuilder<Object>(kClassName)
        .staticConstant("NEWBIE_SELECT_ROLE", NEWBIE_SELECT_ROLE)
        .staticConstant("NEWBIE_START_CAMPAIGN", NEWBIE_START_CAMPAIGN)
        .staticConstant("NEWBIE_GOTOCASTLE", NEWBIE_GOTOCASTLE)
        .staticMethodRaw(
            "saveNoviceProcess",
            [](const Args& a) {
        saveNoviceProcess(argAt(a, 0).toObject(), argAt(a, 1).toInt32(), argAt(a, 2).toFunction());
        return Value();
            })
        .staticMethod("checkIsEnterSP", &NewbieSPHelper::checkIsEnterSP)
        .staticMethod("checkIsEnterSelectRole", &NewbieSPHelper::checkIsEnterSelectRole)
        .registerIn(domain);
}

} // namespace register_
