/*
 * Turns relative paths and free-form names into paths that stay below a given folder. Paths are
 * first reduced as text, which settles "..", absolute paths and NUL bytes; safeJoin then walks the
 * components that exist on disk to see where symbolic links lead. Names take a separate route and
 * are encoded into a single component.
 */
#include "platform/fs/SafePath.h"

#include "platform/core/Errors.h"
#include "platform/util/Digest.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace ambrel {

namespace {

// Quotes at most 200 bytes of the input and replaces NULs, which would otherwise end the message
// early when it is read through what().
[[noreturn]] void refuse(std::string_view rel, const char* why) {
    std::string shown(rel.substr(0, 200));
    for (auto& c : shown)
        if (c == '\0') c = '?';
    throw IOError("Error #3001: path refused (" + std::string(why) + "): \"" + shown + "\"", 3001);
}

// Compares whole components, not text, so /data/store2 does not count as being within /data/store.
// Equal paths do.
bool isWithin(const fs::path& inner, const fs::path& base) {
    auto i = inner.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++i)
        if (i == inner.end() || *i != *b) return false;
    return true;
}

constexpr std::size_t kLongNameBytes = 200;
constexpr std::size_t kLongNamePrefixBytes = 150;

} // namespace

std::string normalizeRelativePath(std::string_view rel) {
    if (rel.find('\0') != std::string_view::npos) refuse(rel, "NUL byte");
    if (!rel.empty() && rel.front() == '/') refuse(rel, "absolute");
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= rel.size()) {
        auto end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        auto part = rel.substr(start, end - start);
        if (part == "..") {
            // For "a/../../b" the first ".." removes "a" and the second finds nothing left to
            // remove, so the path is refused.
            if (parts.empty()) refuse(rel, "leaves its folder");
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (auto& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

fs::path safeJoin(const fs::path& base, std::string_view rel) {
    std::string clean = normalizeRelativePath(rel);
    fs::path joined = base;
    if (!clean.empty()) joined /= clean;

    std::error_code ec;
    fs::path realBase = fs::canonical(base, ec);
    if (ec) return joined; // no base on disk yet: nothing below it can be a link
    fs::path cur = realBase;
    for (const auto& comp : fs::path(clean)) {
        fs::path next = cur / comp;
        auto st = fs::symlink_status(next, ec);
        if (ec || !fs::exists(st)) break; // nothing exists further down
        if (fs::is_symlink(st)) {
            fs::path target = fs::canonical(next, ec);
            if (ec) refuse(rel, "link to nowhere");
            if (!isWithin(target, realBase)) refuse(rel, "link leaves its folder");
            // Go on from the link's real target, so that the next component is looked up where it
            // actually lies.
            cur = target;
        } else {
            cur = next;
        }
    }
    return joined;
}

std::string safeFileName(std::string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // No other name can produce these forms, as a literal "%" is itself encoded as "%25".
    if (out == ".") out = "%2E";
    else if (out == "..") out = "%2E%2E";
    if (out.size() > kLongNameBytes) {
        // At most 150 bytes of prefix, the "~" and 64 hex digits make 215 bytes.
        std::size_t cut = kLongNamePrefixBytes;
        // Never split a %XX triple.
        if (out[cut - 1] == '%') cut -= 1;
        else if (out[cut - 2] == '%') cut -= 2;
        out = out.substr(0, cut) + "~" + util::sha256Hex(name);
    }
    return out;
}

} // namespace ambrel
