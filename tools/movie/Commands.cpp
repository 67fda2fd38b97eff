/*
 * Turns a command line into one operation on a movie file: build it from a manifest, sign its code
 * blocks, scramble or unscramble it, unpack it to a folder, list its parts, or make a key. Options
 * are parsed once into a struct, and each command then checks for the ones it needs. Commands that
 * look inside a movie undo the scrambling, parse the tags and decode them into contents; pack and
 * sign then turn the contents back into tags and serialize. Failures travel as exceptions to the
 * caller, while returned numbers are exit codes.
 */
#include "movie/Commands.h"

#include "movie/Manifest.h"
#include "platform/movie/CodeSignature.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/MovieError.h"
#include "platform/movie/Scramble.h"
#include "platform/movie/SigningKey.h"
#include "platform/movie/Tags.h"
#include "platform/util/Json.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace ambrel::tool {

namespace fs = std::filesystem;

namespace {

// Writes through a temporary name, so a failed step never leaves a half
// written output for the build to pick up.
void writeFile(const fs::path& p, util::ByteView bytes) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    // The suffix is appended to the full name, so out/a.swf is first written as out/a.swf.part.
    // Staying in the same folder keeps the final rename within one file system.
    fs::path temp = p.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + p.string());
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + p.string());
    }
    // The inner block has ended by now, so the stream is flushed and closed before the file takes
    // its final name.
    fs::rename(temp, p);
}

// One set of options serves every command. An empty optional means the option was not given, which
// lets each command report its own missing argument.
struct Options {
    std::vector<std::string> positional;
    std::optional<std::string> output, key, dir;
    std::map<std::string, std::string> modules;
    bool unsigned_ = false, scramble = false, stored = false;
};

Options parseOptions(const std::vector<std::string>& args, std::size_t from) {
    Options o;
    for (std::size_t i = from; i < args.size(); ++i) {
        const auto& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read the
        // value again as an option or an input. An option at the very end throws.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
            return args[++i];
        };
        if (a == "-o" || a == "--output") o.output = value();
        else if (a == "-d" || a == "--dir") o.dir = value();
        else if (a == "--key") o.key = value();
        else if (a == "--unsigned") o.unsigned_ = true;
        else if (a == "--scramble") o.scramble = true;
        else if (a == "--stored") o.stored = true;
        else if (a == "--module") {
            auto v = value();
            // Splits at the first '=', so "main=out/a=b.so" gives block "main" and file
            // "out/a=b.so". An empty block name is refused, and a repeated block keeps its last
            // file.
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) throw std::runtime_error("--module takes <block>=<file>");
            o.modules[v.substr(0, eq)] = v.substr(eq + 1);
        } else if (!a.empty() && a[0] == '-') throw std::runtime_error("unknown option " + a);
        else o.positional.push_back(a);
    }
    return o;
}

// The returned reference points into the options, so it is valid only as long as they are.
const std::string& onlyInput(const Options& o, const char* command) {
    if (o.positional.size() != 1) throw std::runtime_error(std::string(command) + " takes one input file");
    return o.positional[0];
}

const std::string& needOutput(const Options& o, const char* command) {
    if (!o.output) throw std::runtime_error(std::string(command) + " needs -o <file>");
    return *o.output;
}

// A movie file as it may arrive from the resource server: scrambled or not.
Movie readAnyMovie(const fs::path& p, bool* wasScrambled = nullptr) {
    auto bytes = readInputFile(p);
    // Scrambling is inferred, not detected: whatever lacks the look of a movie is tried as
    // scrambled, and a MovieError from that attempt becomes the message naming the file.
    bool scrambled = !looksLikeMovie(bytes);
    if (wasScrambled) *wasScrambled = scrambled;
    if (!scrambled) return Movie::parse(bytes);
    try {
        return Movie::parse(Scramble::unscramble(bytes));
    } catch (const MovieError& e) {
        throw std::runtime_error(p.string() + " is neither a movie nor a scrambled one (" + e.what() + ")");
    }
}

void signBlocks(MovieContents& c, const SigningKey& key) {
    for (auto& cb : c.code) {
        // Signing again replaces an earlier envelope rather than nesting one.
        auto module = CodeSignature::isEnvelope(cb.code) ? CodeSignature::moduleOf(cb.code) : util::ByteView(cb.code);
        // The module may be a view into this block's own bytes. The signed result is complete
        // before the assignment replaces them, so the view is not read afterwards.
        cb.code = CodeSignature::sign(module, key);
    }
}

// Replaces the tags the platform writes, keeping any others in place.
void replaceContents(Movie& m, const MovieContents& c) {
    // Unlisted tags keep their relative order and the rebuilt ones follow them. Without this
    // filter the old code, image, clip and symbol tags would stand beside their new copies.
    std::vector<Tag> kept;
    for (auto& t : m.tags)
        if (t.code != tags::CodeBlock && t.code != tags::Image && t.code != tags::Clip && t.code != tags::SymbolClass)
            kept.push_back(t);
    auto fresh = c.toTags();
    kept.insert(kept.end(), fresh.begin(), fresh.end());
    m.tags = std::move(kept);
}

// Scrambling comes last because it works on the serialized bytes, not on the tags.
util::Bytes finish(const Movie& m, bool scramble) {
    auto bytes = m.serialize();
    return scramble ? Scramble::scramble(bytes) : bytes;
}

int pack(const Options& o) {
    if (!o.unsigned_ && !o.key) throw std::runtime_error("pack signs its code: give --key <pem> (or --unsigned)");
    auto in = readManifest(onlyInput(o, "pack"), o.modules);
    // With --unsigned a given key is ignored. A manifest without code blocks never touches the key
    // file, so none is created for it.
    if (!o.unsigned_ && !in.contents.code.empty()) signBlocks(in.contents, SigningKey::loadOrCreate(*o.key));
    // This has to precede the scramble check, so that --stored together with --scramble is
    // refused.
    if (o.stored) in.header.compressed = false;
    if (o.scramble && !in.header.compressed) throw std::runtime_error("only compressed movies can be scrambled");
    // The tags are built after signing; built earlier, they would carry the unsigned code.
    in.header.tags = in.contents.toTags();
    writeFile(needOutput(o, "pack"), finish(in.header, o.scramble));
    return 0;
}

int sign(const Options& o) {
    if (!o.key) throw std::runtime_error("sign needs --key <pem>");
    bool scrambled = false;
    auto m = readAnyMovie(onlyInput(o, "sign"), &scrambled);
    auto c = MovieContents::fromMovie(m);
    signBlocks(c, SigningKey::loadOrCreate(*o.key));
    replaceContents(m, c);
    // A scrambled input gives a scrambled output even without --scramble; the option adds
    // scrambling to a plain one.
    writeFile(needOutput(o, "sign"), finish(m, scrambled || o.scramble));
    return 0;
}

int scramble(const Options& o) {
    // The input goes straight to the scrambler without being parsed as a movie here.
    writeFile(needOutput(o, "scramble"), Scramble::scramble(readInputFile(onlyInput(o, "scramble"))));
    return 0;
}

int unscramble(const Options& o) {
    writeFile(needOutput(o, "unscramble"), Scramble::unscramble(readInputFile(onlyInput(o, "unscramble"))));
    return 0;
}

int unpack(const Options& o) {
    if (!o.dir) throw std::runtime_error("unpack needs -d <folder>");
    auto m = readAnyMovie(onlyInput(o, "unpack"));
    auto c = MovieContents::fromMovie(m);
    fs::path dir = *o.dir;
    std::map<std::string, std::string> moduleFiles;
    std::map<std::uint16_t, std::string> imageFiles;
    for (std::size_t i = 0; i < c.code.size(); ++i) {
        auto& cb = c.code[i];
        // Files are numbered from 1 rather than named after their blocks, so a block name never
        // has to be a valid file name. The manifest links the two.
        std::string file = "code/" + std::to_string(i + 1) + ".so";
        // Only the bare module is written, without its signature envelope, so packing the folder
        // again needs a key or --unsigned.
        auto module = CodeSignature::isEnvelope(cb.code) ? CodeSignature::moduleOf(cb.code) : util::ByteView(cb.code);
        writeFile(dir / file, module);
        moduleFiles[cb.name] = file;
    }
    for (auto& img : c.images) {
        std::string file = "images/" + std::to_string(img.id) + (img.kind() == ImageKind::Png ? ".png" : ".jpg");
        writeFile(dir / file, img.data);
        imageFiles[img.id] = file;
    }
    // The manifest is written last, when the code and image files it refers to are already on
    // disk.
    auto manifest = util::Json::dump(manifestFor(m, c, moduleFiles, imageFiles), 2) + "\n";
    writeFile(dir / "manifest.json", util::asBytes(manifest));
    return 0;
}

std::string hex(util::ByteView b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto x : b) {
        s.push_back(d[x >> 4]);
        s.push_back(d[x & 15]);
    }
    return s;
}

int list(const Options& o) {
    bool scrambled = false;
    auto m = readAnyMovie(onlyInput(o, "list"), &scrambled);
    std::cout << (m.compressed ? "CWS" : "FWS") << " version " << int(m.version) << (scrambled ? ", scrambled" : "")
              << "\n"
              << "frame " << m.widthPx() << " x " << m.heightPx() << " px, " << m.frameRate() << " fps, "
              << m.frameCount << " frames\n";
    // Raw tags are printed before the contents are decoded, so they still appear when decoding
    // throws.
    for (auto& t : m.tags) std::cout << "tag " << t.code << ": " << t.body.size() << " bytes\n";
    auto c = MovieContents::fromMovie(m);
    if (!c.documentClass.empty()) std::cout << "document class " << c.documentClass << "\n";
    for (auto& cb : c.code) {
        std::cout << "code block \"" << cb.name << "\" flags " << cb.flags << ", ";
        // For a signed block the size excludes the envelope. The printed key id is the 8 bytes
        // from offset 6 of the envelope, shown as 16 hex digits.
        if (CodeSignature::isEnvelope(cb.code))
            std::cout << CodeSignature::moduleOf(cb.code).size() << " bytes of module, signed by key id "
                      << hex(util::ByteView(cb.code).subspan(6, 8)) << "...\n";
        else std::cout << cb.code.size() << " bytes, unsigned\n";
    }
    for (auto& img : c.images)
        std::cout << "image " << img.id << " (" << (img.kind() == ImageKind::Png ? "PNG" : "JPEG") << ", "
                  << img.data.size() << " bytes)\n";
    for (auto& cl : c.clips) std::cout << "clip " << cl.id << ": " << cl.frames.size() << " frames\n";
    for (auto& [id, name] : c.symbolClasses) std::cout << "symbol " << id << " = " << name << "\n";
    return 0;
}

int keygen(const Options& o) {
    // An existing key is loaded and a missing one created; only the public half is printed.
    auto key = SigningKey::loadOrCreate(onlyInput(o, "keygen"));
    std::cout << key.publicKey().toHex() << "\n";
    return 0;
}

} // namespace

std::string usage() {
    return "usage: ambrel-movie <command> ...\n"
           "  pack <manifest.json> -o <movie> (--key <pem> | --unsigned) [--module <block>=<file>]... [--scramble] "
           "[--stored]\n"
           "  sign <movie> -o <movie> --key <pem>      sign (again) every code block\n"
           "  scramble <movie> -o <file>               scramble a compressed movie as the resource server does\n"
           "  unscramble <file> -o <movie>\n"
           "  unpack <movie> -d <folder>               manifest.json, code/*.so, images/*\n"
           "  list <movie>\n"
           "  keygen <pem>                             create the key if missing; print its public key\n"
           "A key given to pack or sign is created when it does not exist yet (with <pem>.pub beside it).\n";
}

int runCommand(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::cerr << usage();
        return 2;
    }
    const std::string& cmd = args[0];
    // Parsing starts after the command name, so "-h" in first place reaches the help branch
    // instead of failing as an unknown option. A bad option throws before any command runs.
    auto o = parseOptions(args, 1);
    if (cmd == "pack") return pack(o);
    if (cmd == "sign") return sign(o);
    if (cmd == "scramble") return scramble(o);
    if (cmd == "unscramble") return unscramble(o);
    if (cmd == "unpack") return unpack(o);
    if (cmd == "list") return list(o);
    if (cmd == "keygen") return keygen(o);
    if (cmd == "help" || cmd == "--help" || cmd == "-h") {
        std::cout << usage();
        return 0;
    }
    std::cerr << "unknown command " << cmd << "\n" << usage();
    return 2;
}

} // namespace ambrel::tool
