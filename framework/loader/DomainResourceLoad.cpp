/*
 * Splits an asset package into header values and an embedded movie, files the values under the URL
 * and loads the movie into the asset domain. PackageLoads keeps one Flight per URL: the first
 * request creates it, later ones join its waiting list, and its end answers those still there.
 * Requests with no movie to load are answered through a posted task instead. The asset context is
 * created when first asked for, and a clear replaces it, which makes earlier packages count as
 * absent.
 */
#include "framework/loader/DomainResourceLoad.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderEventII.h"
#include "framework/loader/LoaderHeaderList.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/utils/StringUtils.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/util/Text.h"

#include <map>
#include <vector>

namespace com::quillsen::loader {

using namespace ambrel;
using loaderii::LoaderEventII;

namespace {

// Appended to a package name, this gives the one class whose presence stands for the whole
// package.
constexpr const char* kProbeSuffix = "S_0_0";

// One package movie being loaded and the requests answered when it ends.
// Its loader's listeners are its own methods, which hold it weakly.
struct Flight : Object {
    std::string url;
    LoaderRef loader;
    // Weak, so a flight does not keep its requests alive; one destroyed in the meantime is skipped
    // when the answers go out.
    std::vector<std::weak_ptr<DomainResourceLoad>> waiting;

    void onLoaded();
    void onFailed();
};
using FlightRef = std::shared_ptr<Flight>;

// A movie that does not load is remembered by the queue as missing, so that
// later requests for it are answered at once.
void markMissing(const std::string& url) {
    // The table is keyed by the path that getMD5FilePathByUrl returns, not by the URL, so a lookup
    // has to convert the URL the same way.
    LoaderManagerII::instance()->notExist[ui::ComponentSetting::getMD5FilePathByUrl(url)] = true;
}

} // namespace

// Stands outside the unnamed namespace because DomainResourceLoad names it as a friend, which is
// what lets it call the private answer(). The map entry is what keeps a running flight alive, as
// the listeners hold it only weakly.
struct PackageLoads {
    std::map<std::string, FlightRef> loaderList;
    LoaderContextRef context;

    static PackageLoads& get() {
        static PackageLoads s;
        return s;
    }

    static void end(const FlightRef& flight, bool failed) {
        const std::string url = flight->url;
        auto& s = get();
        auto it = s.loaderList.find(url);
        // The flight itself is compared as well as its URL: after a clear, the same URL may have a
        // new flight, which a late event of the old one must not end.
        if (it == s.loaderList.end() || it->second != flight) return; // cut by a clear
        // Erased before the answers go out. A listener that asks for the same URL again then
        // starts a new flight instead of joining a finished one, and a listener that disposes its
        // request finds no entry and leaves the list being walked below alone.
        s.loaderList.erase(it);
        // The content goes; the classes stay in the asset domain.
        flight->loader->unload();
        // Marked before the answers, so listeners already find the URL recorded as missing.
        if (failed) markMissing(url);
        for (auto& w : flight->waiting)
            if (auto load = w.lock()) load->answer();
    }
};

namespace {
// The reference from self() keeps the flight alive through end(), which erases the map's own
// reference halfway.
void Flight::onLoaded() { PackageLoads::end(self<Flight>(), false); }
void Flight::onFailed() { PackageLoads::end(self<Flight>(), true); }
} // namespace

DomainResourceLoad::~DomainResourceLoad() = default;

std::optional<DomainResourceLoad::Header> DomainResourceLoad::readHeader(util::ByteView b) {
    Header h;
    h.values = std::make_shared<Record>();
    std::size_t pos = 0;
    // pos never passes the size, so the subtraction cannot wrap. With 10 bytes and pos at 8,
    // need(4) compares 2 with 4 and refuses.
    auto need = [&](std::size_t n) { return b.size() - pos >= n; };
    // Neither u16 nor i32 checks the bounds, so need() has to be called first. The bytes 01 2C
    // give 300.
    auto u16 = [&] {
        std::uint32_t v = (std::uint32_t(b[pos]) << 8) | b[pos + 1];
        pos += 2;
        return v;
    };
    // Put together unsigned and converted at the end, so negative numbers come out right: FF FF FF
    // EC gives -20.
    auto i32 = [&] {
        std::uint32_t v = (std::uint32_t(b[pos]) << 24) | (std::uint32_t(b[pos + 1]) << 16) |
                          (std::uint32_t(b[pos + 2]) << 8) | b[pos + 3];
        pos += 4;
        return static_cast<std::int32_t>(v);
    };
    auto text = [&]() -> std::optional<std::string> {
        if (!need(2)) return std::nullopt;
        auto n = u16();
        if (!need(n)) return std::nullopt;
        std::string s(reinterpret_cast<const char*>(b.data() + pos), n);
        // Advances by the raw byte count before the text is sanitized, so a change of length there
        // cannot shift the following tags.
        pos += n;
        return util::sanitizeUtf8(s);
    };
    // Running out of bytes between values is a valid end: the values are returned with an empty
    // movie. Running out inside a value returns none and drops the values read so far.
    while (pos < b.size()) {
        auto tag = static_cast<std::int8_t>(b[pos++]);
        switch (tag) {
        case 1:
        case 6:
            if (!need(1)) return std::nullopt;
            h.values->set(tag == 1 ? "sizeType" : "curTotalFrameX", Value(std::int32_t(std::int8_t(b[pos++]))));
            break;
        case 2:
        case 3:
        case 8: {
            auto s = text();
            if (!s) return std::nullopt;
            h.values->set(tag == 2 ? "standsPara" : tag == 3 ? "walksPara" : "attackPara", Value(*s));
            break;
        }
        case 4:
            if (!need(1)) return std::nullopt;
            h.values->set("noShadow", Value(b[pos++] != 0));
            break;
        case 5:
        case 7:
        case 9: {
            if (!need(4)) return std::nullopt;
            auto v = i32();
            h.values->set(tag == 5 ? "showNamePosY" : tag == 7 ? "offsetY" : "flight", Value(v));
            break;
        }
        case 16: {
            if (!need(4)) return std::nullopt;
            auto n = i32();
            // A length of 0 passes and gives an empty movie, which loadFromBytes treats as no
            // movie. Bytes after the movie are not looked at.
            if (n < 0 || !need(static_cast<std::size_t>(n))) return std::nullopt;
            h.movie.assign(b.begin() + pos, b.begin() + pos + n);
            return h;
        }
        // Only the unknown byte itself is consumed: in 0A 01 02 the 0A is skipped, then 01 02 sets
        // sizeType to 2.
        default: break; // not a tag: the next byte may be one
        }
    }
    return h;
}

void DomainResourceLoad::loadFromBytes(const ByteArrayRef& bytes, const data::LoaderInfoRef& info) {
    info_ = info;
    url_ = info ? info->url : std::string();
    auto& s = PackageLoads::get();
    // Checked before the header is parsed, so the bytes of a joining request are not read at all.
    if (auto it = s.loaderList.find(url_); it != s.loaderList.end()) {
        // Answered together with the load already under way.
        it->second->waiting.push_back(self<DomainResourceLoad>());
        return;
    }
    // Null bytes and a header cut short end alike: no values are stored and the URL is not marked
    // as missing.
    auto header = bytes ? readHeader(bytes->bytes) : std::nullopt;
    if (!header) {
        answerLater();
        return;
    }
    // Stored before the movie starts, so the values are kept even when there is no movie or it
    // fails to load.
    LoaderHeaderList::avatarShowNamePos()->set(url_, Value(header->values));
    if (header->movie.empty()) {
        answerLater();
        return;
    }
    movie_ = std::make_shared<ByteArray>(std::move(header->movie));
    auto flight = std::make_shared<Flight>();
    flight->url = url_;
    flight->loader = std::make_shared<Loader>();
    flight->waiting.push_back(self<DomainResourceLoad>());
    // The entry must exist before loadBytes: it owns the flight, and end() ignores a flight that
    // is not in the map.
    s.loaderList[url_] = flight;
    auto& li = flight->loader->contentLoaderInfo();
    li->addEventListener(Event::COMPLETE, Function::bind(flight, &Flight::onLoaded));
    li->addEventListener(IOErrorEvent::IO_ERROR, Function::bind(flight, &Flight::onFailed));
    flight->loader->loadBytes(movie_, loaderContext());
}

void DomainResourceLoad::answerLater() {
    auto weak = weakSelf<DomainResourceLoad>();
    Runtime::instance().post([weak] {
        if (auto me = weak.lock()) me->answer();
    });
}

// The payload is null after a success too; the loaded classes are found by name in the asset
// domain. A request disposed before its posted task runs sends nothing.
void DomainResourceLoad::answer() {
    if (answered_ || disposed_) return;
    answered_ = true;
    dispatchEvent(std::make_shared<LoaderEventII>(LoaderEventII::COMPLETE, info_, Value::null()));
}

void DomainResourceLoad::dispose() {
    if (disposed_) return;
    disposed_ = true;
    movie_.reset();
    auto& s = PackageLoads::get();
    if (auto it = s.loaderList.find(url_); it != s.loaderList.end()) {
        auto& waiting = it->second->waiting;
        // Expired entries are swept out along with this request, so destroyed requests do not keep
        // a movie loading.
        std::erase_if(waiting, [this](const std::weak_ptr<DomainResourceLoad>& w) {
            auto p = w.lock();
            return !p || p.get() == this;
        });
        // Nobody else waits for this movie: it stops here.
        if (waiting.empty()) {
            it->second->loader->unload();
            s.loaderList.erase(it);
        }
    }
    info_.reset();
}

// Lower-casing comes first, so URLs that differ only in case share a package. With folder "hero"
// and name "walk" the result is "asset.hero_walk.", and its dot lets a class name follow directly.
std::string DomainResourceLoad::getPackageName(const std::string& url) {
    auto lower = util::toLower(url);
    return "asset." + utils::StringUtils::substrLastFolder(lower) + "_" + utils::StringUtils::substrBswfName(lower) +
           ".";
}

bool DomainResourceLoad::hasDomainResource(const std::string& url) {
    // Asks the domain itself, not a list of finished loads. A context set from outside must
    // therefore carry an application domain.
    return loaderContext()->applicationDomain->hasDefinition(getPackageName(url) + kProbeSuffix);
}

const LoaderContextRef& DomainResourceLoad::loaderContext() {
    auto& s = PackageLoads::get();
    if (!s.context) {
        s.context =
            std::make_shared<LoaderContext>(false, std::make_shared<ApplicationDomain>(DisplayLoader::codeDomain()));
        s.context->allowCodeImport = true;
    }
    return s.context;
}

void DomainResourceLoad::setLoaderContext(LoaderContextRef context) {
    PackageLoads::get().context = std::move(context);
}

std::size_t DomainResourceLoad::inFlight() { return PackageLoads::get().loaderList.size(); }

void DomainResourceLoad::clearDomainResource() {
    auto& s = PackageLoads::get();
    // The flights leave the shared list before they are unloaded, so a late event from one of them
    // is ignored by end(). Their URLs are not marked as missing and can be requested again.
    auto cut = std::move(s.loaderList);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
    s.loaderList.clear();
    s.context.reset();
    loaderContext();
    for (auto& [url, flight] : cut) {
        flight->loader->unload();
        // Their requests still get their one answer, in a later frame.
        for (auto& w : flight->waiting)
            if (auto load = w.lock()) load->answerLater();
    }
}

void DomainResourceLoad::resetForTests() {
    auto& s = PackageLoads::get();
    // Unlike clearDomainResource, this leaves the waiting requests without an answer and does not
    // create a new context.
    for (auto& [url, flight] : s.loaderList) flight->loader->unload();
    s.loaderList.clear();
    s.context.reset();
}

ClassRef DomainResourceLoad::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<DomainResourceLoad>(kClassName)
        .base(EventDispatcher::kClassName)
        .constructor<>()
        .methodRaw(
            "loadFromBytes",
            [](DomainResourceLoad& self, const Args& a) {
        self.loadFromBytes(argAt(a, 0).as<ByteArray>(), argAt(a, 1).as<data::LoaderInfo>());
        return Value();
            })
        .method("dispose", &DomainResourceLoad::dispose)
        .property("info", &DomainResourceLoad::info)
        .staticConstant("B_SWF", Value(B_SWF))
        .staticMethodRaw("hasDomainResource",
                         [](const Args& a) { return Value(hasDomainResource(argAt(a, 0).toString())); })
        .staticMethodRaw("getPackageName", [](const Args& a) { return Value(getPackageName(argAt(a, 0).toString())); })
        .staticMethodRaw(
            "clearDomainResource",
            [](const Args&) {
        clearDomainResource();
        return Value();
            })
        .staticProperty("loaderContext", &DomainResourceLoad::loaderContext, &DomainResourceLoad::setLoaderContext)
        .registerIn(domain);
}

} // namespace com::quillsen::loader
