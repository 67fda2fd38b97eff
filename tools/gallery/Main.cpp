// ambrel-gallery: loads the UI gallery movie from its bytes into a child
// code domain on a 1000 x 600 stage, as the launcher loads the shell, and
// runs the movie's scenes one after another on the accelerated virtual
// clock with scripted input. The movie plays the shell's part (layers, stage
// reference, load context) with the resource path of the development server
// it is given; this program reaches it only by name. It prints every scene
// and what the scenes report, writes out/shots/<scene>.png and exits 0, or 1
// naming the scenes that failed.
//
//   ambrel-gallery --server URL [--shots DIR] [--scene NAME]... [--headless]
//                  [--movie FILE] [--code-key FILE]
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Clock.h"
#include "platform/core/Event.h"
#include "platform/core/Events.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/fs/FileIO.h"
#include "platform/host/Host.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/loader/UncaughtErrorEvents.h"
#include "platform/movie/CodeTrust.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Json.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Runs one movie through scripted scenes and turns what they report into an exit code. Control
// goes through main: it reads the options, installs the clock and the code keys, loads the movie
// into a child domain and steps the host until the class "Gallery" says it is ready. Each scene is
// then called by name with a record of driver functions, and answers with a text that is empty
// when it passed. Those functions call back into the same host, so frames, input and requests to
// the server advance inside the scene's call. Failed names gather in one list, which decides the
// result at the end.
extern char** environ;

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

// Flushes after each line: runs started further down write to the same stdout, and buffered text
// would come out after theirs.
void say(const std::string& s) {
    std::printf("gallery: %s\n", s.c_str());
    std::fflush(stdout);
}

void usage() {
    std::fprintf(stderr, "usage: ambrel-gallery --server URL [--shots DIR] [--scene NAME]... [--headless]\n"
                         "                      [--movie FILE] [--code-key FILE] [--screen WxH]\n");
}

// Follows the link to the running binary, so the default movie and key paths do not depend on
// where the program is started. The working directory stands in only when the link cannot be read.
fs::path programFolder() {
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// Cuts at each comma: "a,b" gives a and b, and an empty text gives no names at all. A trailing
// comma adds nothing, since the start then equals the size and the loop ends, but "a,,b" yields an
// empty name in the middle.
std::vector<std::string> splitNames(const std::string& names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < names.size()) {
        auto comma = names.find(',', start);
        out.push_back(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Defaults for a run without options. The pictures' folder is relative to the working directory,
// while the movie and the keys are found from the program's own folder. An empty scene list means
// every scene. The driver keeps a reference to this object, so it has to outlive the driver.
struct Options {
    std::string server;
    fs::path shots = "out/shots";
    fs::path movie = programFolder() / ".." / "gallery" / "gallery.swf";
    fs::path codeKeys = programFolder() / ".." / "app" / "code-keys.txt";
    std::vector<std::string> scenes;
};

// One request to the development server's control endpoints, waited for
// on the frame loop; the answer's text, or nothing when it failed.
std::optional<std::string> control(Host& host, const std::string& url, const std::string& body = {}) {
    auto request = std::make_shared<URLRequest>(url);
    // Only a request with a body becomes a JSON POST; without one the request keeps the method
    // URLRequest gives it, which is how the log is read.
    if (!body.empty()) {
        request->method = URLRequestMethod::POST;
        request->contentType = "application/json";
        request->data = Value(body);
    }
    auto loader = std::make_shared<URLLoader>();
    // Two flags, because each outcome must end the wait but only COMPLETE counts as success. An
    // error sets done alone; when the wait runs out neither is set. Both cases return nothing.
    bool done = false, ok = false;
    loader->addEventListener(Event::COMPLETE, listener<Event>([&](Event&) { done = ok = true; }));
    loader->addEventListener(IOErrorEvent::IO_ERROR, listener<Event>([&](Event&) { done = true; }));
    loader->addEventListener("securityError", listener<Event>([&](Event&) { done = true; }));
    loader->load(request);
    host.runUntil([&] { return done; }, 10000, 10000);
    if (!ok) return std::nullopt;
    // An empty answer is still a value here, distinct from a failure; the "fault" function below
    // relies on that through has_value().
    return loader->data.toString();
}

// The driver the movie's scenes call by name: frames, time, input, the
// screen size, pictures and the log.
RecordRef driverFor(Host& host, const Options& opt) {
    auto num = [](const Args& a, std::size_t i) { return argAt(a, i).toNumber(); };
    auto d = makeRecord();
    d->set("step", Value(Function::make([&host](const Args& a) -> Value {
               host.step(std::max(1, argAt(a, 0).toInt32()));
               return Value();
           })));
    d->set("wait", Value(Function::make([&host](const Args& a) -> Value {
               const double until = Runtime::instance().clock().nowMs() + argAt(a, 0).toNumber();
               host.runUntil([until] { return Runtime::instance().clock().nowMs() >= until; },
                             argAt(a, 0).toNumber() + 1000, 30000);
               return Value();
           })));
    // Holds the accelerated clock still (true) or lets it follow real time
    // again (false): a scene that times something holds it, so the times it
    // reads are the game's, however busy the machine is.
    d->set("holdClock", Value(Function::make([](const Args& a) -> Value {
               if (auto* c = dynamic_cast<VirtualClock*>(&Runtime::instance().clock()))
                   c->setFollowRealTime(!argAt(a, 0).toBoolean());
               return Value();
           })));
    d->set("now",
           Value(Function::make([](const Args&) -> Value { return Value(Runtime::instance().clock().nowMs()); })));
    d->set("tap", Value(Function::make([&host, num](const Args& a) -> Value {
               host.tap(num(a, 0), num(a, 1));
               return Value();
           })));
    d->set("press", Value(Function::make([&host, num](const Args& a) -> Value {
               host.press(num(a, 0), num(a, 1));
               return Value();
           })));
    d->set("release", Value(Function::make([&host, num](const Args& a) -> Value {
               host.release(num(a, 0), num(a, 1));
               return Value();
           })));
    d->set("moveTo", Value(Function::make([&host, num](const Args& a) -> Value {
               host.moveTo(num(a, 0), num(a, 1));
               return Value();
           })));
    d->set("key", Value(Function::make([&host](const Args& a) -> Value {
               host.key(argAt(a, 0).toInt32());
               return Value();
           })));
    d->set("type", Value(Function::make([&host](const Args& a) -> Value {
               host.type(argAt(a, 0).toString());
               return Value();
           })));
    d->set("resize", Value(Function::make([&host](const Args& a) -> Value {
               host.resizeScreen(argAt(a, 0).toInt32(), argAt(a, 1).toInt32());
               return Value();
           })));
    d->set("shot", Value(Function::make([&host, &opt](const Args& a) -> Value {
               std::error_code ec;
               fs::create_directories(opt.shots, ec);
               const auto path = (opt.shots / (argAt(a, 0).toString() + ".png")).string();
               host.renderNow();
               host.renderPng(path);
               say("picture " + path);
               return Value();
           })));
    // The resource requests the server received since the last call, as
    // "path" texts (the query left out), oldest first.
    auto seen = std::make_shared<std::size_t>(0);
    d->set("serverRequests", Value(Function::make([&host, &opt, seen](const Args&) -> Value {
               auto list = std::make_shared<Array>();
               auto text = control(host, opt.server + "/_control/log");
               auto log = text ? util::Json::parse(*text) : std::nullopt;
               if (!log || !log->is_array()) {
                   say("  (the server's request log cannot be read)");
                   return Value(list);
               }
               for (std::size_t i = *seen; i < log->size(); ++i) {
                   const auto& entry = (*log)[i];
                   if (entry.is_object() && entry.contains("path") && entry["path"].is_string())
                       list->push(Value(entry["path"].get<std::string>()));
               }
               *seen = log->size();
               return Value(list);
           })));
    // Sets a fault of the server (a fault's JSON text, devserver/README.md);
    // a fault of counted statuses ends by itself.
    d->set("fault", Value(Function::make([&host, &opt](const Args& a) -> Value {
               return Value(control(host, opt.server + "/_control/faults", argAt(a, 0).toString()).has_value());
           })));
    d->set("say", Value(Function::make([](const Args& a) -> Value {
               say("  " + argAt(a, 0).toString());
               return Value();
           })));
    return d;
}

// The launcher's seam, as the launcher uses it: from the application's side,
// the movie's LayerManager by name, its instance and layers 0 and 3.
bool checkSeam(const DomainRef& domain) {
    // Whatever goes wrong in the lookups or calls, such as a missing class, ends as a printed line
    // and false, so the scenes can still run afterwards.
    try {
        auto def = domain->getDefinition("com.quillsen.ui.LayerManager");
        auto manager = def->getStatic("Instance").toObject();
        std::string names;
        for (int type : {0, 3}) {
            // A missing layer is tested apart from the exceptions because a null object would
            // otherwise be dereferenced for its class name below.
            auto layer = callMember(manager, "getLayerByType", {Value(type)}).toObject();
            if (!layer) {
                say("seam: LayerManager gives no layer " + std::to_string(type));
                return false;
            }
            names += (names.empty() ? "" : ", ") + std::to_string(type) + " " + layer->qualifiedClassName();
        }
        say("seam: com.quillsen.ui.LayerManager.Instance answers by name: layers " + names);
        return true;
    } catch (const std::exception& e) {
        say(std::string("seam: ") + e.what());
        return false;
    }
}

// The command line: the host's options, then the gallery's own. An exit
// code when the program ends here (a bad option, --help).
std::optional<int> readOptions(int argc, char** argv, HostOptions& options, Options& opt) {
    std::vector<std::string> rest;
    try {
        options = HostOptions::fromArgs(argc, argv, &rest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ambrel-gallery: %s\n", e.what());
        usage();
        return 2;
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i + 1 >= rest.size() && rest[i] != "--help") {
            std::fprintf(stderr, "ambrel-gallery: unknown option or missing value: %s\n", rest[i].c_str());
            usage();
            return 2;
        }
        if (rest[i] == "--server") opt.server = rest[++i];
        else if (rest[i] == "--shots") opt.shots = rest[++i];
        else if (rest[i] == "--scene") opt.scenes.push_back(rest[++i]);
        else if (rest[i] == "--movie") opt.movie = rest[++i];
        else if (rest[i] == "--code-key") opt.codeKeys = rest[++i];
        else {
            usage();
            return rest[i] == "--help" ? 0 : 2;
        }
    }
    if (opt.server.empty()) {
        std::fprintf(stderr, "ambrel-gallery: --server URL is needed (the development server's address)\n");
        return 2;
    }
    while (!opt.server.empty() && opt.server.back() == '/') opt.server.pop_back();
    return std::nullopt;
}

// The shell's design stage on a screen of the same size; the stage follows
// the screen, so a smaller screen is a smaller logical stage.
void useDesignStage(HostOptions& options) {
    options.title = "Ambrel UI gallery";
    options.stageWidth = 1000;
    options.stageHeight = 600;
    if (options.screenWidth <= 0) options.screenWidth = 1000;
    if (options.screenHeight <= 0) options.screenHeight = 600;
}

bool trustCodeKeys(const Options& opt) {
    try {
        for (auto& key : CodeTrust::readKeyFile(opt.codeKeys)) CodeTrust::application().addKey(key);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ambrel-gallery: code key %s: %s\n", opt.codeKeys.string().c_str(), e.what());
        return false;
    }
}

// The movie's bytes; none when the file cannot be read whole.
std::vector<std::uint8_t> readMovie(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) bytes.clear();
    return bytes;
}

// The movie loaded into a child domain of the application's, as the
// launcher loads the shell, and what it reported while it ran.
struct MovieRun {
    std::shared_ptr<LoaderContext> context;
    std::shared_ptr<Loader> loader;
    ClassRef gallery;
    int uncaught = 0;
    std::string loadError;
};

// Loads the movie on the stage and waits until its Gallery class says it is
// ready; false when it did not start.
bool startMovie(Host& host, const Options& opt, std::vector<std::uint8_t> bytes, MovieRun& run) {
    auto stage = host.stage();
    stage->setScaleMode("noScale");
    stage->setAlign("TL");

    run.context = std::make_shared<LoaderContext>();
    run.context->applicationDomain = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    run.context->allowCodeImport = true;
    run.context->parameters = makeRecord({{"resourcePath", Value(opt.server + "/res/")}, {"language", Value("zh_cn")}});
    run.loader = std::make_shared<Loader>();
    run.loader->contentLoaderInfo()->uncaughtErrorEvents()->addEventListener(
        UncaughtErrorEvent::UNCAUGHT_ERROR, listener<UncaughtErrorEvent>([&run](UncaughtErrorEvent& e) {
            ++run.uncaught;
            say("uncaught error in the movie: " + e.text);
            e.preventDefault();
        }));
    run.loader->contentLoaderInfo()->addEventListener(
        IOErrorEvent::IO_ERROR,
        listener<IOErrorEvent>([&run](IOErrorEvent& e) { run.loadError = e.text.empty() ? "load error" : e.text; }));
    stage->addChild(run.loader);
    run.loader->loadBytes(std::make_shared<ByteArray>(std::move(bytes)), run.context);

    const auto& domain = run.context->applicationDomain;
    host.runUntil(
        [&] {
        if (!run.loadError.empty()) return true;
        if (!run.gallery && domain->hasDefinition("Gallery")) run.gallery = domain->getDefinition("Gallery");
        return run.gallery && run.gallery->callStatic("ready").toBoolean();
        },
        10000, 20000);
    if (!run.gallery || !run.gallery->callStatic("ready").toBoolean()) {
        std::fprintf(stderr, "gallery: FAILED: the movie did not start%s\n",
                     run.loadError.empty() ? "" : (": " + run.loadError).c_str());
        return false;
    }
    say("movie " + opt.movie.lexically_normal().string() + " loaded into its own code domain; resources from " +
        opt.server + "/res/, language zh_cn");
    return true;
}

// One scene of the movie; it fails with its own report, by throwing, or by
// raising an uncaught error in the movie.
bool runScene(Host& host, MovieRun& run, const RecordRef& driver, const std::string& name) {
    say("scene " + name);
    const int before = run.uncaught;
    std::string failure;
    try {
        failure = run.gallery->callStatic("runScene", {Value(name), Value(driver)}).toString();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    host.step(1);
    if (failure.empty() && run.uncaught != before) failure = "the movie raised an uncaught error";
    if (!failure.empty()) {
        say("scene " + name + ": FAILED: " + failure);
        return false;
    }
    say("scene " + name + ": ok");
    return true;
}

// A scene that needs a process of its own, in a new headless run of this
// program.
bool runSceneAlone(const Options& opt, const std::string& name) {
    std::vector<std::string> args = {"/proc/self/exe", "--headless",          "--server", opt.server,
                                     "--shots",        opt.shots.string(),    "--movie",  opt.movie.string(),
                                     "--code-key",     opt.codeKeys.string(), "--scene",  name};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    say("scene " + name + " in a run of its own");
    std::fflush(stdout);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the resource server answered in the whole run, from its log.
void sayResourcesAsked(Host& host, const Options& opt) {
    auto text = control(host, opt.server + "/_control/log");
    if (!text) return;
    std::string paths;
    int count = 0;
    if (auto log = util::Json::parse(*text); log && log->is_array())
        for (const auto& entry : *log)
            if (entry.is_object() && entry.contains("path") && entry["path"].is_string() &&
                entry["path"].get<std::string>().rfind("/res/", 0) == 0) {
                paths += (paths.empty() ? "" : ", ") + entry["path"].get<std::string>();
                ++count;
            }
    say("resources asked of the server: " + std::to_string(count) + (paths.empty() ? "" : " (" + paths + ")"));
}

// The verdict of the run: 0 when every check held, else 1 naming what failed.
int verdict(const std::vector<std::string>& failed, std::size_t scenes) {
    if (failed.empty()) {
        say("done: " + std::to_string(scenes) + " scenes, every check held");
        return 0;
    }
    std::string list;
    for (auto& f : failed) list += (list.empty() ? "" : ", ") + f;
    std::fprintf(stderr, "gallery: FAILED: %s\n", list.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    HostOptions options;
    Options opt;
    if (auto exitCode = readOptions(argc, argv, options, opt)) return *exitCode;
    useDesignStage(options);
    // Virtual time that jumps over idle waits: held buttons and fades pass
    // in moments, at the times a person would see them.
    Runtime::instance().setClock(std::make_shared<VirtualClock>(true));
    if (!trustCodeKeys(opt)) return 2;
    auto bytes = readMovie(opt.movie);
    if (bytes.empty()) {
        std::fprintf(stderr, "ambrel-gallery: cannot read the movie %s\n", opt.movie.string().c_str());
        return 2;
    }

    auto host = Host::create(options);
    MovieRun run;
    if (!startMovie(*host, opt, std::move(bytes), run)) return 1;
    std::vector<std::string> failed;
    if (!checkSeam(run.context->applicationDomain)) failed.push_back("seam");

    // Without --scene: every scene, those that need a process of their own
    // each in a new run of this program after the others.
    std::vector<std::string> alone;
    if (opt.scenes.empty()) {
        opt.scenes = splitNames(run.gallery->callStatic("sceneNames").toString());
        alone = splitNames(run.gallery->callStatic("aloneSceneNames").toString());
    }
    auto driver = driverFor(*host, opt);
    for (auto& name : opt.scenes)
        if (!runScene(*host, run, driver, name)) failed.push_back(name);
    for (auto& name : alone)
        if (!runSceneAlone(opt, name)) failed.push_back(name);
    sayResourcesAsked(*host, opt);

    const int code = verdict(failed, opt.scenes.size() + alone.size());
    // In a window the gallery stays until it is closed.
    if (host->isWindow()) host->run();
    return code;
}
