/*
 * Turns a URL path into a file below the root and answers with its bytes, or without a body when
 * the client's copy is still current. get() drives the rest: resolve() maps the path by its text
 * alone, isWithin() then checks where links really lead, and the bytes are read, patched if they
 * are a config.xml, and hashed for the ETag. Patching comes before hashing, so the tag describes
 * what is sent, not what is on disk. get() keeps nothing between calls, and the base address must
 * be set before a config.xml that needs it is requested.
 */
#include "devserver/StaticFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "devserver/BuiltFiles.h"
#include "devserver/HttpDate.h"
#include "devserver/Text.h"

namespace fs = std::filesystem;

namespace ambrel::devserver {
namespace {

std::string trim(std::string s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// If-None-Match uses the weak comparison: "W/" is ignored on either side.
bool etagListMatches(const std::string& header, const std::string& etag) {
    std::stringstream list(header);
    std::string item;
    while (std::getline(list, item, ',')) {
        item = trim(item);
        if (item == "*") return true;
        // Only the header's items need stripping, since get() builds its own tag without the
        // prefix. The quotes stay on, as they are part of both compared texts: W/"a" becomes "a".
        if (item.rfind("W/", 0) == 0) item.erase(0, 2);
        if (item == etag) return true;
    }
    return false;
}

// Compares whole path components after following symbolic links, so a link below the root that
// points elsewhere is refused. With root /w/www, /w/www/a.txt passes while /w/www2/a.txt fails at
// www against www2, which a plain text prefix test would let through.
bool isWithin(const fs::path& file, const fs::path& root) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(file, ec);
    if (ec) return false;
    auto r = root.begin();
    auto f = real.begin();
    for (; r != root.end(); ++r, ++f) {
        if (f == real.end() || *r != *f) return false;
    }
    return true;
}

} // namespace

StaticFiles::StaticFiles(fs::path root) {
    std::error_code ec;
    // isWithin() compares resolved paths with this one, so the root has its own links followed
    // too. The path as given is kept only when resolving fails.
    root_ = fs::weakly_canonical(root, ec);
    if (ec) root_ = std::move(root);
}

std::optional<fs::path> StaticFiles::resolve(const std::string& urlPath) const {
    if (urlPath.empty() || urlPath[0] != '/' || urlPath.find('\0') != std::string::npos) return std::nullopt;
    fs::path relative;
    std::stringstream segments(asciiLower(urlPath));
    std::string segment;
    while (std::getline(segments, segment, '/')) {
        // The leading slash and doubled slashes give empty segments: "/Img//./A.png" ends up as
        // img/a.png.
        if (segment.empty() || segment == ".") continue;
        // Refused even where the result would stay below the root, as in "/a/../b".
        if (segment == "..") return std::nullopt;
        relative /= segment;
    }
    return root_ / relative;
}

std::string StaticFiles::contentTypeFor(const fs::path& file) {
    const std::string ext = asciiLower(file.extension().string());
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".xml") return "application/xml; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

StaticFiles::Answer StaticFiles::get(const std::string& urlPath, const std::string& ifNoneMatch,
                                     const std::string& ifModifiedSince) const {
    Answer answer;
    auto file = resolve(urlPath);
    if (!file) {
        answer.status = 400;
        answer.body = "Bad path";
        answer.contentType = "text/plain; charset=utf-8";
        return answer;
    }
    std::error_code ec;
    // Pages are stored as "name.html" and linked without the extension
    // ("/criar-conta").
    if (!fs::is_regular_file(*file, ec) && !file->has_extension()) file->replace_extension(".html");
    struct stat info {};
    // The line above may have changed the name, so the file test runs again. A folder, a missing
    // file and a link out of the root all get the same 404.
    if (!fs::is_regular_file(*file, ec) || !isWithin(*file, root_) || ::stat(file->c_str(), &info) != 0) {
        answer.status = 404;
        answer.body = "Not found";
        answer.contentType = "text/plain; charset=utf-8";
        return answer;
    }
    // One read of the size stat gave (a character at a time takes seconds for
    // a big file in a debug build); a file that shrank meanwhile gives what it has.
    std::ifstream in(*file, std::ios::binary);
    std::string content(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // One that grew meanwhile: the rest too.
    if (in) content.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        answer.status = 500;
        answer.body = "Cannot read file";
        answer.contentType = "text/plain; charset=utf-8";
        return answer;
    }

    // Only the file name counts, so a config.xml in any folder is patched. With no base address
    // set, the marks are sent as they stand.
    if (!base_.empty() && asciiLower(file->filename().string()) == "config.xml") {
        // "{{BASE}}" first: it holds the shorter "{BASE}".
        for (const std::string_view mark :
             {std::string_view(kBasePlaceholder), std::string_view(kShortBasePlaceholder)}) {
            // The search resumes after the inserted address, so an address that held a mark itself
            // could not loop forever.
            for (auto at = content.find(mark); at != std::string::npos; at = content.find(mark, at + base_.size()))
                content.replace(at, mark.size(), base_);
        }
    }
    answer.etag = "\"" + sha256Hex(content) + "\"";
    answer.lastModified = formatHttpDate(info.st_mtim.tv_sec);
    answer.contentType = contentTypeFor(*file);

    bool notModified = false;
    if (!ifNoneMatch.empty()) {
        // When both are sent, If-None-Match decides alone.
        notModified = etagListMatches(ifNoneMatch, answer.etag);
    } else if (!ifModifiedSince.empty()) {
        // A date that does not parse gives no value, and the file is then sent in full. Whole
        // seconds are compared because an HTTP date carries no fraction.
        const auto since = parseHttpDate(ifModifiedSince);
        notModified = since && info.st_mtim.tv_sec <= *since;
    }
    if (notModified) {
        // The body stays empty here, while the tag, date and type set above still go out.
        answer.status = 304;
    } else {
        answer.body = std::move(content);
    }
    return answer;
}

} // namespace ambrel::devserver
