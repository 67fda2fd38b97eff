/*
 * Blurs rows, then columns, in each pass, using a running sum so that the work per sample does not
 * grow with the box width. Weights are fixed point in 1/256 steps, and one scratch line is reused
 * throughout.
 */
#include "platform/render/Blur.h"

#include <algorithm>
#include <cmath>

namespace ambrel::blur {

int extent(double b) {
    // Written as a negation so that NaN gives 0 too.
    if (!(b > 1)) return 0;
    // The small term keeps a rounding error from adding a pixel: b = 3 gives 1, b = 4 gives
    // ceil(1.5) = 2.
    return int(std::ceil((b - 1) / 2 - 1e-9));
}

namespace {

// One pass along a line of n samples spaced `step` apart.
void blurLine(std::uint8_t* p, int n, int step, double b, std::vector<std::uint32_t>& tmp) {
    double h = (b - 1) / 2;
    int whole = int(std::floor(h + 1e-9));
    // For b = 4, h is 1.5: whole = 1, frac = 128 and total = 768 + 256 = 1024, which is 4 * 256.
    std::uint32_t frac = std::uint32_t(std::lround((h - whole) * 256));
    if (frac >= 256) ++whole, frac = 0;
    std::uint32_t total = 256u * (2 * whole + 1) + 2 * frac;
    // Results wait in tmp because the running sum still subtracts original samples behind i.
    tmp.assign(std::size_t(n), 0);
    auto at = [&](int i) -> std::uint32_t { return (i >= 0 && i < n) ? p[std::ptrdiff_t(i) * step] : 0; };
    // Running sum over the whole taps [i - whole, i + whole].
    std::uint32_t sum = 0;
    for (int i = -whole; i <= whole; ++i) sum += at(i);
    for (int i = 0; i < n; ++i) {
        std::uint32_t edges = frac ? at(i - whole - 1) + at(i + whole + 1) : 0;
        tmp[std::size_t(i)] = (sum * 256 + frac * edges + total / 2) / total;
        sum += at(i + whole + 1);
        sum -= at(i - whole);
    }
    for (int i = 0; i < n; ++i)
        p[std::ptrdiff_t(i) * step] = std::uint8_t(std::min<std::uint32_t>(tmp[std::size_t(i)], 255));
}

} // namespace

void boxBlur(std::uint8_t* plane, int width, int height, int stride, double bx, double by, int passes) {
    std::vector<std::uint32_t> tmp;
    for (int pass = 0; pass < passes; ++pass) {
        if (bx > 1)
            for (int y = 0; y < height; ++y) blurLine(plane + std::ptrdiff_t(y) * stride, width, 1, bx, tmp);
        if (by > 1)
            for (int x = 0; x < width; ++x) blurLine(plane + x, height, stride, by, tmp);
    }
}

} // namespace ambrel::blur
