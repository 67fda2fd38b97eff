#include "platform/util/Zip.h"

#include "platform/util/BoundedGrowth.h"
#include "platform/util/Errors.h"

#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace ambrel::util {

struct Zip::Archive {
    Bytes data; // the source reads from here, so it lives as long as the archive
    zip_t* zip = nullptr;
    ~Archive() {
        // The destructor body runs before the members are destroyed, so libzip lets go of the
        // buffer before data is freed.
        if (zip) zip_discard(zip);
    }
};

namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string describe(zip_error_t* e) {
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    std::string s = zip_error_strerror(e);
    zip_error_fini(e);
    return s;
}

} // namespace

Zip::Zip(Bytes archive, Limits limits) : archive_(std::make_unique<Archive>()) {
    // libzip opens no bytes at all as an empty archive; for us they are a failed download.
    if (archive.empty()) throw ZipError("ZIP: no data");
    archive_->data = std::move(archive);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays owned by data.
    zip_source_t* source = zip_source_buffer_create(archive_->data.data(), archive_->data.size(), 0, &error);
    if (!source) throw ZipError("ZIP: " + describe(&error));
    archive_->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive_->zip) {
        // A successful open takes over the source; after a failed one it still belongs to the
        // caller and must be freed here.
        zip_source_free(source);
        throw ZipError("ZIP: not a readable archive: " + describe(&error));
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
    if (count < 0) throw ZipError("ZIP: cannot count entries");
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        throw ZipError("ZIP: " + std::to_string(count) + " entries, more than the limit of " +
                       std::to_string(limits.maxEntries));
    std::uint64_t total = 0;
    entries_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            throw ZipError("ZIP: unreadable entry " + std::to_string(i) + ": " + zip_strerror(archive_->zip));
        total += st.size;
        // The first test also covers wraparound: with a limit of 100 and a total of 60, a declared
        // size of 2^64 - 10 would wrap the total to 50 and pass the second test alone.
        if (st.size > limits.maxTotalBytes || total > limits.maxTotalBytes)
            throw ZipError("ZIP: entries larger than the limit of " + std::to_string(limits.maxTotalBytes) +
                           " bytes in total");
        entries_.push_back({st.name, st.size});
    }
}

// Defined here because unique_ptr needs the complete Archive type to destroy it.
Zip::~Zip() = default;
Zip::Zip(Zip&&) noexcept = default;
Zip& Zip::operator=(Zip&&) noexcept = default;

Bytes Zip::read(std::size_t index) const {
    if (index >= entries_.size()) throw ZipError("ZIP: no entry " + std::to_string(index));
    const Entry& entry = entries_[index];
    zip_file_t* file = zip_fopen_index(archive_->zip, index, 0);
    if (!file) throw ZipError("ZIP: cannot open \"" + entry.name + "\": " + zip_strerror(archive_->zip));
    struct Close {
        zip_file_t* f;
        ~Close() { zip_fclose(f); }
    } close{file};

    // The declared size was checked against the limits when the archive was
    // opened, but it is only a claim: the buffer grows as the bytes arrive,
    // never past it, so an entry that claims a gigabyte and holds a few bytes
    // costs a few bytes. An entry whose data runs longer or shorter than its
    // declared size is corrupt; room for one byte past it shows the former.
    const std::size_t declared = static_cast<std::size_t>(entry.size);
    const std::size_t limit = declared + 1;
    Bytes out;
    for (;;) {
        const std::size_t have = out.size();
        const std::size_t room = std::min(kChunk, limit - have);
        reserveWithin(out, have + room, limit);
        out.resize(have + room);
        const zip_int64_t n = zip_fread(file, out.data() + have, room);
        if (n < 0) throw ZipError("ZIP: cannot read \"" + entry.name + "\": " + zip_file_strerror(file));
        out.resize(have + static_cast<std::size_t>(n));
        if (out.size() > declared || n == 0) break;
    }
    if (out.size() != declared) throw ZipError("ZIP: entry \"" + entry.name + "\" does not match its declared size");
    return out;
}

Bytes Zip::read(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return read(i);
    throw ZipError("ZIP: no entry \"" + std::string(name) + "\"");
}

} // namespace ambrel::util
