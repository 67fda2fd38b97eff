/*
 * Turns a JSON manifest into a movie header plus its contents, and turns unpacked contents back
 * into such a manifest. Reading goes from the header values to code, images, clips and the main
 * timeline, loading each referenced file on the way; the first problem throws, so no partial
 * result is returned. The frame reader and frame writer mirror each other, so both directions must
 * change together when a key is added. Writing builds only the JSON value and takes the file names
 * from its caller.
 */
#include "movie/Manifest.h"

#include "platform/fs/FileIO.h"
#include "platform/util/Json.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ambrel::tool {

namespace fs = std::filesystem;

util::Bytes readInputFile(const fs::path& p) {
    auto bytes = ambrel::readFile(p);
    if (!bytes) throw std::runtime_error("cannot read " + p.string());
    // The value inside the result is not a local variable, so without the move the return would
    // copy the whole file.
    return std::move(*bytes);
}
using nlohmann::json;

namespace {

// The attribute tells the compiler that checks ending here do not fall through. A bad image id
// reads: manifest: image: "id" out of range.
[[noreturn]] void bad(const std::string& where, const std::string& why) {
    throw std::runtime_error("manifest: " + where + ": " + why);
}

// The key is mandatory, and contains() has to run first because a const json may not be indexed
// with a missing key. A value such as 5.0 is refused too, since it parses as a float.
std::uint16_t u16At(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_number_integer())
        bad(where, std::string("\"") + key + "\" must be a whole number");
    // Read wide and range-checked before narrowing; otherwise 65536 would silently become 0 and -1
    // would become 65535.
    auto v = j[key].get<long long>();
    if (v < 0 || v > 0xffff) bad(where, std::string("\"") + key + "\" out of range");
    return static_cast<std::uint16_t>(v);
}

// An optional key that is absent gives an empty string, so callers treat absent and "" alike. A
// present null is an error, and "required" demands presence only, not a non-empty text.
std::string textAt(const json& j, const char* key, const std::string& where, bool required) {
    if (!j.contains(key)) {
        if (required) bad(where, std::string("\"") + key + "\" is missing");
        return {};
    }
    if (!j[key].is_string()) bad(where, std::string("\"") + key + "\" must be a text");
    return j[key].get<std::string>();
}

std::vector<ClipFrame> readFrames(const json& frames, const std::string& where) {
    if (!frames.is_array()) bad(where, "\"frames\" must be an array");
    std::vector<ClipFrame> out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        // Messages count frames from 1, so index 0 is reported as "frame 1".
        std::string fw = where + " frame " + std::to_string(i + 1);
        if (!f.is_object()) bad(fw, "must be an object");
        ClipFrame frame;
        // Iterating a json scalar yields the value itself once, so "labels": "open" works like
        // ["open"], and null adds nothing.
        if (f.contains("labels"))
            for (auto& l : f["labels"]) {
                if (!l.is_string()) bad(fw, "labels must be texts");
                frame.labels.push_back(l.get<std::string>());
            }
        if (f.contains("remove"))
            for (auto& d : f["remove"]) {
                if (!d.is_number_integer() || d.get<long long>() < 0 || d.get<long long>() > 0xffff)
                    bad(fw, "remove takes depths");
                frame.removes.push_back(static_cast<std::uint16_t>(d.get<long long>()));
            }
        if (f.contains("place"))
            for (auto& p : f["place"]) {
                Placement pl;
                pl.depth = u16At(p, "depth", fw);
                pl.symbol = u16At(p, "symbol", fw);
                pl.name = textAt(p, "name", fw, false);
                // Without a "matrix" the placement keeps the one it was constructed with.
                if (p.contains("matrix")) {
                    const auto& m = p["matrix"];
                    if (!m.is_array() || m.size() != 6) bad(fw, "\"matrix\" must be [a, b, c, d, tx, ty]");
                    for (auto& v : m)
                        if (!v.is_number()) bad(fw, "\"matrix\" must hold numbers");
                    // Order matters here and must match framesJson: [1, 0, 0, 1, 10, 20] gives a
                    // and d 1, tx 10 and ty 20.
                    pl.matrix = Matrix{m[0].get<double>(), m[1].get<double>(), m[2].get<double>(),
                                       m[3].get<double>(), m[4].get<double>(), m[5].get<double>()};
                }
                frame.places.push_back(std::move(pl));
            }
        out.push_back(std::move(frame));
    }
    // A clip has at least one frame: an absent or empty list becomes a single empty frame, which
    // also keeps the header's frame count from being 0.
    if (out.empty()) out.emplace_back();
    return out;
}

// Empty members are left out, so a frame with nothing in it becomes {} and still holds its
// position in the list.
json framesJson(const std::vector<ClipFrame>& frames) {
    json out = json::array();
    for (auto& f : frames) {
        json jf = json::object();
        if (!f.labels.empty()) jf["labels"] = f.labels;
        if (!f.removes.empty()) jf["remove"] = f.removes;
        if (!f.places.empty()) {
            json places = json::array();
            for (auto& p : f.places) {
                // The json library makes an object from a braced list only when each element is a
                // pair starting with a string; the six plain numbers of the matrix below therefore
                // become an array.
                json jp = {{"depth", p.depth}, {"symbol", p.symbol}};
                if (!p.name.empty()) jp["name"] = p.name;
                jp["matrix"] = {p.matrix.a, p.matrix.b, p.matrix.c, p.matrix.d, p.matrix.tx, p.matrix.ty};
                places.push_back(jp);
            }
            jf["place"] = places;
        }
        out.push_back(jf);
    }
    return out;
}

} // namespace

PackInput readManifest(const fs::path& file, const std::map<std::string, std::string>& overrides) {
    auto text = readInputFile(file);
    std::string error;
    auto parsed = util::Json::parse(util::toString(text), &error);
    if (!parsed || !parsed->is_object())
        throw std::runtime_error("manifest " + file.string() + " is not a JSON object: " + error);
    const json& j = *parsed;
    const fs::path base = file.parent_path();
    // For a manifest at movies/a.json, "main.so" resolves to movies/main.so, whatever the working
    // directory is.
    auto resolve = [&](const std::string& p) { return fs::path(p).is_absolute() ? fs::path(p) : base / p; };

    PackInput in;
    // Every header key is optional; {} gives 1600 by 720 at 24 frames per second, version 44,
    // compressed.
    double width = j.value("width", 1600.0), height = j.value("height", 720.0);
    in.header.setSizePx(width, height);
    in.header.setFrameRate(j.value("frameRate", 24.0));
    // Held as an int until checked, because 300 cut to eight bits would pass as 44.
    int version = j.value("version", 44);
    if (version < 0 || version > 255) bad("version", "must be 0 to 255");
    in.header.version = static_cast<std::uint8_t>(version);
    in.header.compressed = j.value("compressed", true);

    in.contents.documentClass = textAt(j, "documentClass", "top level", false);
    if (j.contains("code"))
        for (auto& c : j["code"]) {
            CodeBlock cb;
            cb.name = textAt(c, "name", "code", true);
            cb.flags = c.value("flags", 1u);
            // Not required at this point, since an override may supply the file; the emptiness
            // check comes after the override is applied. A relative override is also resolved
            // against the manifest's folder.
            std::string module = textAt(c, "module", "code " + cb.name, false);
            if (auto it = overrides.find(cb.name); it != overrides.end()) module = it->second;
            if (module.empty()) bad("code " + cb.name, "no module file");
            cb.code = readInputFile(resolve(module));
            in.contents.code.push_back(std::move(cb));
        }
    // Runs once all blocks are read, so a mistyped override name fails instead of being ignored.
    // Blocks sharing a name all take the same override.
    for (auto& [name, path] : overrides) {
        bool used = false;
        for (auto& cb : in.contents.code) used |= cb.name == name;
        if (!used) throw std::runtime_error("--module " + name + ": the manifest has no code block of that name");
    }
    if (j.contains("images"))
        for (auto& i : j["images"]) {
            ImageSymbol img;
            img.id = u16At(i, "id", "image");
            img.data = readInputFile(resolve(textAt(i, "file", "image " + std::to_string(img.id), true)));
            // Images and clips share this table, keyed by id, so a clip's class replaces an
            // image's class under the same id.
            if (auto cls = textAt(i, "class", "image", false); !cls.empty()) in.contents.symbolClasses[img.id] = cls;
            in.contents.images.push_back(std::move(img));
        }
    if (j.contains("clips"))
        for (auto& c : j["clips"]) {
            ClipSymbol clip;
            clip.id = u16At(c, "id", "clip");
            if (clip.id == MovieContents::kMainTimeline) bad("clip", "id 0 is the main timeline; use \"timeline\"");
            clip.frames = readFrames(c.value("frames", json::array()), "clip " + std::to_string(clip.id));
            if (auto cls = textAt(c, "class", "clip", false); !cls.empty()) in.contents.symbolClasses[clip.id] = cls;
            in.contents.clips.push_back(std::move(clip));
        }
    // The main timeline is stored as an ordinary clip under its reserved id, which is why that id
    // is refused in "clips".
    if (j.contains("timeline")) {
        ClipSymbol main;
        main.id = MovieContents::kMainTimeline;
        main.frames = readFrames(j["timeline"], "timeline");
        in.contents.clips.push_back(std::move(main));
    }
    // Stays 1 when the manifest has no "timeline".
    in.header.frameCount = 1;
    if (auto* main = in.contents.clip(MovieContents::kMainTimeline))
        in.header.frameCount = static_cast<std::uint16_t>(main->frames.size());
    return in;
}

// A block or image with no entry in the file maps is written without its path. Reading back then
// needs an override for the block, and fails for the image because "file" is required.
json manifestFor(const Movie& movie, const MovieContents& c, const std::map<std::string, std::string>& moduleFiles,
                 const std::map<std::uint16_t, std::string>& imageFiles) {
    json j = json::object();
    j["width"] = movie.widthPx();
    j["height"] = movie.heightPx();
    j["frameRate"] = movie.frameRate();
    j["version"] = movie.version;
    j["compressed"] = movie.compressed;
    if (!c.documentClass.empty()) j["documentClass"] = c.documentClass;
    json code = json::array();
    for (auto& cb : c.code) {
        json jc = {{"name", cb.name}, {"flags", cb.flags}};
        if (auto it = moduleFiles.find(cb.name); it != moduleFiles.end()) jc["module"] = it->second;
        code.push_back(jc);
    }
    if (!code.empty()) j["code"] = code;
    json images = json::array();
    for (auto& i : c.images) {
        json ji = {{"id", i.id}};
        if (auto it = imageFiles.find(i.id); it != imageFiles.end()) ji["file"] = it->second;
        if (auto it = c.symbolClasses.find(i.id); it != c.symbolClasses.end()) ji["class"] = it->second;
        images.push_back(ji);
    }
    if (!images.empty()) j["images"] = images;
    json clips = json::array();
    for (auto& cl : c.clips) {
        // Must be split off here, since readManifest rejects this id inside "clips".
        if (cl.id == MovieContents::kMainTimeline) {
            j["timeline"] = framesJson(cl.frames);
            continue;
        }
        json jc = {{"id", cl.id}, {"frames", framesJson(cl.frames)}};
        if (auto it = c.symbolClasses.find(cl.id); it != c.symbolClasses.end()) jc["class"] = it->second;
        clips.push_back(jc);
    }
    if (!clips.empty()) j["clips"] = clips;
    return j;
}

} // namespace ambrel::tool
