// Runs a fuzz target's entry point over every file of the folders (or
// files) given, as an ordinary test: a crash, a sanitizer report or an
// exception escaping the target fails it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
    std::fflush(stdout);
    // A copy of exactly its size, so reading past the end is caught.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            std::vector<std::filesystem::path> found;
            for (auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) found.push_back(e.path());
            std::sort(found.begin(), found.end());
            for (auto& f : found) files += replay(f);
        } else if (std::filesystem::is_regular_file(p)) {
            files += replay(p);
        } else {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 1;
        }
    }
    if (files == 0) {
        std::fprintf(stderr, "replay: no input files\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", files);
    return 0;
}
