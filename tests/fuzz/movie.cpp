// The movie container, scrambled modules, the symbols and timelines and the
// code blocks' signature check, as a load does them before any code runs.
#include "FuzzInput.h"

#include "platform/movie/CodeSignature.h"
#include "platform/movie/CodeTrust.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/MovieError.h"
#include "platform/movie/MovieSymbols.h"
#include "platform/movie/PublicKey.h"
#include "platform/movie/Scramble.h"

#include <exception>

using namespace ambrel;

// Takes the bytes through the stages of a load: unscrambled unless they already look like a movie,
// parsed under a 64 MiB limit, split into contents, then checked, linked and written out as tags.
// A MovieError at one stage skips the later ones and counts as a normal end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CodeTrust trust({*PublicKey::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")});
    util::ByteView in = fuzz::bytes(data, size);
    // Lives outside the try block because the view may point into it until the last stage.
    util::Bytes unscrambled;
    try {
        if (!looksLikeMovie(in)) {
            unscrambled = Scramble::unscramble(in);
            in = unscrambled;
        }
        MovieLimits limits;
        limits.maxBytes = 64u << 20;
        auto movie = Movie::parse(in, limits);
        auto contents = MovieContents::fromMovie(movie);
        for (auto& block : contents.code) {
            // Caught per block, so one failed signature does not end the loop.
            try {
                CodeSignature::verify(block.code, trust, block.name);
            } catch (const MovieError&) {
            }
        }
        MovieSymbols symbols(contents);
        (void)symbols.mainTimeline();
        (void)contents.toTags();
    } catch (const MovieError&) {
    }
    return 0;
}
