/*
 * Downloads an application package, checks it against the announced size and SHA-256, and replaces
 * the installed folder with its contents. A call to "iniciar" starts an HTTP transfer whose
 * handlers lead through finished to downloaded, which writes the archive to storage and posts
 * install to the runtime as a later task. The handlers and the posted task carry the generation
 * they were started under, so a stop in between makes them do nothing. Failures reported on this
 * path go through fail, which resets the session and sends the "erro" phase. The restart handler
 * and the restart flag belong to the process, not to a session.
 */
#include "platform/app/Updater.h"

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SafePath.h"
#include "platform/movie/CodeSignature.h"
#include "platform/movie/CodeTrust.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/UrlPolicy.h"
#include "platform/util/Digest.h"
#include "platform/util/Errors.h"
#include "platform/util/Trace.h"
#include "platform/util/Zip.h"

#include <nlohmann/json.hpp>

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

namespace ambrel {

namespace fs = std::filesystem;

namespace {

std::function<bool()>& restartHandler() {
    static std::function<bool()> h;
    return h;
}

bool& restartRequested() {
    static bool r = false;
    return r;
}

// Marks errors whose text is already worded for the user. The unpacking step in installArchive
// passes these on as they are and replaces other exceptions with one general message.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// 64 hex digits are the 32 bytes of a SHA-256. Both cases are accepted, so iniciar lowers the text
// before downloaded compares it as a plain string.
bool hex64(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// std::tolower is undefined for negative values, which a plain char may hold, hence the cast to
// unsigned char.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Entry names as a package may carry them: relative, "/"-separated, no
// climbing, nothing a file system reads specially.
bool safeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The bound includes name.size(), so a trailing slash yields one last empty part. "lib/"
    // splits into "lib" and "" with the end at the name's end, and passes as a folder entry;
    // "a//b" has its empty part at index 2 of 4 and is refused.
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        auto part = name.substr(start, end - start);
        if (part == ".." || part == ".") return false;
        if (part.empty() && end != name.size()) return false; // "a//b"
        start = end + 1;
    }
    return true;
}

// The error_code overload reports file system errors without throwing. That matters in the
// destructor and in the catch blocks, where a second exception would end the program or hide the
// first failure.
void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

// Every code block of a movie must verify against the installed keys.
void checkMovie(const std::string& name, util::ByteView bytes, CodeTrust& trust) {
    try {
        auto contents = MovieContents::fromMovie(Movie::parse(bytes));
        for (auto& block : contents.code) CodeSignature::verify(block.code, trust, block.name);
    } catch (const std::exception& e) {
        // The entry name and the cause go to the trace only; the caller gets one message for an
        // unreadable movie and a failed signature alike.
        util::trace("update: " + name + " refused: " + e.what());
        throw Failure("Um arquivo do pacote não tem uma assinatura válida.");
    }
}

// One install at a time, going from Idle to Downloading to Installing, with stop leading back to
// Idle. The object must be owned by a shared_ptr: otherwise weak_from_this gives an empty pointer
// and the callbacks do nothing.
class UpdaterSession : public NativeExtension, public std::enable_shared_from_this<UpdaterSession> {
public:
    ~UpdaterSession() override { stop(); }

    Value call(const std::string& name, const Args& args) override {
        if (name == "iniciar") {
            iniciar(args);
            return Value();
        }
        if (name == "cancelar") {
            cancelar();
            return Value();
        }
        if (name == "reiniciar") {
            auto& h = restartHandler();
            // Calling an empty std::function throws, so the handler is tested first.
            return Value(h ? h() : false);
        }
        throw ArgumentError("The extension has no function named " + name + ".", 3500);
    }

    void dispose() override { stop(); }

private:
    enum class Step { Idle, Downloading, Installing };

    void status(const std::string& fase, const std::string& mensagem, int progresso) {
        sendStatus("estado", nlohmann::json{{"fase", fase}, {"mensagem", mensagem}, {"progresso", progresso}}.dump());
    }

    // stop comes before the notice, so the session is already idle when "erro" goes out and an
    // "iniciar" made in response is not turned away.
    void fail(const std::string& mensagem) {
        stop();
        status("erro", mensagem, 0);
    }

    // Raising the generation reaches what cancel cannot, such as an install already posted to the
    // runtime: it captured 4, finds 5 and returns. The downloaded archive is deleted too, after a
    // success as well as after a failure.
    void stop() {
        if (transfer_) HttpEngine::instance().cancel(transfer_);
        transfer_ = 0;
        ++generation_;
        step_ = Step::Idle;
        removeQuietly(downloadFile());
    }

    static fs::path downloadFile() { return Paths::storageDirectory() / Updater::kDownloadFolder / "pacote.zip"; }

    void iniciar(const Args& args) {
        if (step_ != Step::Idle) return; // one install at a time; the running one reports on
        // An argument left out reads as a default Value, so a short list is never indexed past its
        // end.
        auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value(); };
        const Value url = arg(0), tamanho = arg(1), hash = arg(2);
        if (!url.isString() || !UrlPolicy::secureOrLoopback(url.stringRef())) {
            fail("O endereço da atualização não é seguro.");
            return;
        }
        const double n = tamanho.isNumeric() ? tamanho.toNumber() : -1;
        // A size that is not numeric became -1 and fails the first test, as does NaN; 1.5 fails
        // the comparison with its floor. The limits also protect later code: at least 1 keeps the
        // division in progress from dividing by zero, and the upper bound keeps the cast to an
        // integer in range.
        if (!(n >= 1) || n != std::floor(n) || n > static_cast<double>(Updater::kMaxPackageBytes)) {
            fail("O tamanho informado da atualização é inválido.");
            return;
        }
        if (!hash.isString() || !hex64(hash.stringRef())) {
            fail("A assinatura informada da atualização é inválida.");
            return;
        }
        size_ = static_cast<std::uint64_t>(n);
        hash_ = lower(hash.stringRef());

        HttpRequest rq;
        rq.url = url.stringRef();
        // A bigger package than announced ends the download at the byte past it.
        rq.maxBodyBytes = size_;
        // Set before the notice goes out, so an "iniciar" made in answer to it is ignored.
        step_ = Step::Downloading;
        lastPercent_ = -1;
        status("baixando", "Baixando a atualização…", 0);
        const auto gen = generation_;
        // The handlers hold the session weakly, so a running transfer does not keep a released
        // session alive.
        std::weak_ptr<UpdaterSession> weak = weak_from_this();
        HttpHandlers h;
        h.onProgress = [weak, gen](std::uint64_t loaded, std::uint64_t) {
            auto self = weak.lock();
            if (self && gen == self->generation_) self->progress(loaded);
        };
        h.onFinish = [weak, gen](HttpResult& r) {
            auto self = weak.lock();
            if (self && gen == self->generation_) self->finished(r);
        };
        transfer_ = HttpEngine::instance().start(rq, std::move(h));
    }

    void progress(std::uint64_t loaded) {
        // Integer percent, rounded down: 512 of 2048 bytes give 25, and 2047 still give 99.
        // Multiplying first keeps the precision, and with sizes up to 1 GiB the product stays far
        // inside 64 bits. An unchanged percent sends no notice, however often the engine reports.
        int pct = static_cast<int>(std::min<std::uint64_t>(100, loaded * 100 / size_));
        if (pct == lastPercent_) return;
        lastPercent_ = pct;
        status("baixando", "Baixando a atualização…", pct);
    }

    void finished(HttpResult& r) {
        // Cleared first because this transfer is over; otherwise the stop inside fail would cancel
        // a finished id.
        transfer_ = 0;
        if (r.kind != HttpResult::Kind::Complete || r.status != 200) {
            fail("Não foi possível baixar a atualização. Confira a internet e tente de novo.");
            return;
        }
        downloaded(std::move(r.body));
    }

    void downloaded(std::string body) {
        status("conferindo", "Conferindo o pacote…", 100);
        // The length is compared first, so a body cut short is refused without hashing it. Both
        // checks run on the bytes in memory, before anything is written to disk.
        if (body.size() != size_ || util::sha256Hex(std::string_view(body)) != hash_) {
            fail("O pacote baixado não confere. Tente de novo.");
            return;
        }
        try {
            writeFileAtomic(downloadFile(), std::string_view(body));
        } catch (const std::exception&) {
            fail("Não há espaço para baixar a atualização.");
            return;
        }
        // clear alone keeps the buffer; the shrink asks for up to 1 GiB back now instead of when
        // the function ends.
        body.clear();
        body.shrink_to_fit();
        step_ = Step::Installing;
        status("instalando", "Instalando a atualização…", 100);
        // In a later task, so the phase is seen before the work blocks the frame.
        const auto gen = generation_;
        std::weak_ptr<UpdaterSession> weak = weak_from_this();
        Runtime::instance().post([weak, gen] {
            auto self = weak.lock();
            if (self && gen == self->generation_) self->install();
        });
    }

    void install() {
        try {
            Updater::installArchive(downloadFile(), Paths::applicationDirectory());
        } catch (const std::exception& e) {
            // The exception's text is shown to the user as it is, so errors thrown by
            // installArchive need a readable message.
            fail(e.what());
            return;
        }
        // Deletes the archive and makes the session idle before the success is announced.
        stop();
        status("instalada", "Atualização instalada. Reinicie o aplicativo para usar a nova versão.", 100);
    }

    // A cancelled install is reported in the "erro" phase. When nothing runs, no notice is sent,
    // so a late cancel cannot follow "instalada" with an error.
    void cancelar() {
        if (step_ == Step::Idle) return;
        fail("Atualização cancelada.");
    }

    Step step_ = Step::Idle;
    // Id of the running HTTP transfer; 0 means there is none to cancel.
    std::uint64_t transfer_ = 0;
    // Only ever raised, by stop. Work started under an earlier value sees the difference and drops
    // out.
    std::uint64_t generation_ = 0;
    std::uint64_t size_ = 0;
    std::string hash_;
    // -1 equals no real percent, so the first progress report is sent even at 0.
    int lastPercent_ = -1;
};

class DeviceSession : public NativeExtension {
public:
    Value call(const std::string& name, const Args&) override {
        if (name == "aparelho") return Value(Updater::deviceFacts());
        throw ArgumentError("The extension has no function named " + name + ".", 3500);
    }
};

// A missing, unreadable or empty file gives "", which deviceFacts turns into "desconhecido". The
// cut at 200 bytes may split a multi-byte character; the replacing error handler of the JSON dump
// copes with that.
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return "";
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line.substr(0, 200);
}

} // namespace

ExtensionFactory Updater::factory() {
    return [](const std::string& type) -> std::shared_ptr<NativeExtension> {
        if (type.empty()) return std::make_shared<UpdaterSession>();
        if (type == "aparelho") return std::make_shared<DeviceSession>();
        return nullptr;
    };
}

void Updater::setRestartHandler(std::function<bool()> handler) { restartHandler() = std::move(handler); }

// Checks that need no writing come first, then the new folder is filled, then the folders change
// places. The work folders are siblings of the package, "app.novo" and "app.antigo" for "app",
// because a rename cannot cross file systems.
void Updater::installArchive(const fs::path& archive, const fs::path& packageDir) {
    std::error_code ec;
    // Resolves symbolic links, so the parent and the renames refer to the real folder and not to a
    // link that leads to it.
    const fs::path package = fs::weakly_canonical(packageDir, ec);
    if (ec || !fs::is_directory(package)) throw Failure("A pasta do aplicativo não foi encontrada.");
    const fs::path parent = package.parent_path();
    const fs::path staging = parent / (package.filename().string() + ".novo");
    const fs::path old = parent / (package.filename().string() + ".antigo");
    // The swap needs to write the package and the folder that holds it. A
    // folder without write permission counts as read-only also for a user
    // whom the system would let through.
    auto writable = [](const fs::path& p) {
        std::error_code e;
        auto perms = fs::status(p, e).permissions();
        return !e && (perms & fs::perms::owner_write) != fs::perms::none && ::access(p.c_str(), W_OK) == 0;
    };
    if (!writable(package) || !writable(parent)) throw Failure("A pasta do aplicativo não pode ser alterada.");

    auto bytes = readFile(archive);
    if (!bytes) throw Failure("O pacote baixado não pôde ser lido.");
    // An optional, because the archive is built inside the try and used after it.
    std::optional<util::Zip> zip;
    try {
        zip.emplace(std::move(*bytes), util::Zip::Limits{10000, kMaxPackageBytes});
    } catch (const std::exception&) {
        throw Failure("O pacote baixado está danificado.");
    }
    // Every name is checked before anything is written, so one bad entry refuses the whole package
    // with the disk unchanged.
    std::set<std::string> names;
    for (auto& e : zip->entries()) {
        if (!safeEntryName(e.name)) throw Failure("O pacote contém um nome de arquivo inválido.");
        names.insert(e.name);
    }
    // The full name is compared, so "sub/application.xml" does not count.
    if (!names.count("application.xml")) throw Failure("O pacote não contém application.xml.");

    const fs::path keys = package / CodeTrust::KEY_FILE;
    CodeTrust trust;
    try {
        // The keys come from the installed folder, never from the archive; without a key file the
        // list is empty.
        trust.setKeys(fs::exists(keys) ? CodeTrust::readKeyFile(keys) : std::vector<PublicKey>{});
    } catch (const std::exception&) {
        throw Failure("As chaves instaladas não puderam ser lidas.");
    }

    // An interrupted run may have left these behind. Old files in the staging folder would end up
    // in the new package, and a filled ".antigo" folder would make the first rename fail.
    removeQuietly(staging);
    removeQuietly(old);
    try {
        fs::create_directories(staging);
        for (std::size_t i = 0; i < zip->entries().size(); ++i) {
            const auto& name = zip->entries()[i].name;
            // back() needs a non-empty name, which safeEntryName has already ensured.
            if (name.back() == '/') {
                fs::create_directories(safeJoin(staging, name));
                continue;
            }
            // The installed keys stay: a package cannot bring its own.
            if (name == CodeTrust::KEY_FILE) continue;
            auto data = zip->read(i);
            // Movies are recognized by their bytes and not by their file name, and are verified
            // before they are written.
            if (looksLikeMovie(data)) checkMovie(name, data, trust);
            auto target = safeJoin(staging, name);
            // An archive need not list its folders, so each file creates its own parents.
            fs::create_directories(target.parent_path());
            std::ofstream out(target, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            // Streams do not throw by default. A failed open or write leaves the stream in a
            // failed state, and the flush brings out errors still waiting in the buffer, such as a
            // full disk, so this one test covers them all.
            if (!out.flush()) throw std::runtime_error("write failed");
        }
        // copy_file without options fails on an existing target; this works because the archive's
        // entry of that name was skipped above.
        if (fs::exists(keys)) fs::copy_file(keys, staging / CodeTrust::KEY_FILE);
    } catch (const Failure&) {
        removeQuietly(staging);
        throw;
    } catch (const std::exception&) {
        removeQuietly(staging);
        throw Failure("Não foi possível desempacotar a atualização.");
    }

    // Until the second rename there is no folder at the installed path, so keep slow or failing
    // work out from between the two.
    fs::rename(package, old, ec);
    if (ec) {
        removeQuietly(staging);
        throw Failure("A pasta do aplicativo não pode ser alterada.");
    }
    fs::rename(staging, package, ec);
    if (ec) {
        std::error_code back;
        fs::rename(old, package, back);
        removeQuietly(staging);
        throw Failure("Não foi possível trocar a versão instalada.");
    }
    // The new version is in place, so a failed deletion is no error; the next install clears the
    // leftovers.
    removeQuietly(old);
}

std::string Updater::deviceFacts() {
    struct utsname u {};
    std::string sistema = "Linux";
    if (::uname(&u) == 0) sistema = std::string(u.sysname) + " " + u.release;
    auto fabricante = firstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    auto modelo = firstLine("/sys/devices/virtual/dmi/id/product_name");
    long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for an unknown value, which gives 0 here. The cast makes the product a
    // double, so it cannot overflow a long: 4194304 pages of 4096 bytes give 16384 MiB.
    double mib = pages > 0 && pageSize > 0 ? std::floor(static_cast<double>(pages) * pageSize / (1024.0 * 1024.0)) : 0;
    // hardware_concurrency may answer 0 when the count is unknown, hence the lower bound of 1.
    nlohmann::json j{{"fabricante", fabricante.empty() ? "desconhecido" : fabricante},
                     {"modelo", modelo.empty() ? "desconhecido" : modelo},
                     {"sistema", sistema},
                     {"nucleos", std::max(1u, std::thread::hardware_concurrency())},
                     {"memoriaMiB", mib}};
    // Vendor files may hold any bytes: replaced, never a throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Only sets the flag and asks the loop to end; the new run starts when the host calls
// restartIfRequested.
bool ProcessRestart::request() {
    restartRequested() = true;
    Runtime::instance().requestExit(0);
    return true;
}

bool ProcessRestart::requested() { return restartRequested(); }

// argv must end with a null pointer, as main receives it. A successful execv does not return and
// runs no destructors or exit handlers, so anything to be saved must be written before this call.
void ProcessRestart::restartIfRequested(char** argv) {
    if (!restartRequested() || !argv || !argv[0]) return;
    ::execv("/proc/self/exe", argv);
    util::trace("restart: cannot start the program again");
}

void ProcessRestart::resetForTests() { restartRequested() = false; }

} // namespace ambrel
