#pragma once
// The world's www folder served as static files, with validators (a strong
// ETag from the content, Last-Modified from the file) and conditional answers.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace ambrel::devserver {

class StaticFiles {
public:
    explicit StaticFiles(std::filesystem::path root);

    struct Answer {
        int status = 200; // 200, 304, 400 (path refused) or 404
        std::string body;
        std::string contentType;
        std::string etag;         // set for 200 and 304
        std::string lastModified; // set for 200 and 304
    };

    // urlPath: the decoded path of the request. The conditions are the raw
    // If-None-Match / If-Modified-Since header values ("" when absent).
    Answer get(const std::string& urlPath, const std::string& ifNoneMatch, const std::string& ifModifiedSince) const;

    // The file a URL path names below the root, or none when the path tries to
    // leave it (a ".." segment, a NUL byte) or is not a plain relative path.
    std::optional<std::filesystem::path> resolve(const std::string& urlPath) const;

    static std::string contentTypeFor(const std::filesystem::path& file);

    // The server's own address ("http://127.0.0.1:PORT"): every "{{BASE}}" (or "{BASE}") in
    // a served config.xml is replaced by it, so a world can name its resource
    // server before it knows its port.
    void setBaseAddress(std::string base) { base_ = std::move(base); }
    static constexpr const char* kBasePlaceholder = "{{BASE}}";
    static constexpr const char* kShortBasePlaceholder = "{BASE}";

private:
    std::filesystem::path root_;
    std::string base_;
};

} // namespace ambrel::devserver
