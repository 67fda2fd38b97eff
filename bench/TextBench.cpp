// Reading and writing the HTML of text fields and editing formatted text:
// the cost must grow with the input, not with its square (a portal or a
// movie may hand over any text).
#include "platform/display/FormattedText.h"
#include "platform/display/HtmlText.h"
#include "platform/display/TextField.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ambrel;

namespace {

// Every tag stays open and every closing tag names a tag that is not open:
// each close looks for a match that is not there.
std::string unmatchedClosings(std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += "<b>x</i>";
    return s;
}

// Deep nesting, closed from the inside out.
std::string nested(std::size_t bytes) {
    std::string open, close;
    while (open.size() + close.size() < bytes) {
        open += "<font size=\"12\">x";
        close += "</font>";
    }
    return open + close;
}

// One character per format, every format different.
std::string distinctFormats(std::size_t bytes) {
    std::string s;
    for (std::uint32_t i = 0; s.size() < bytes; ++i)
        s += "<font color=\"#" + std::to_string(100000 + i % 800000) + "\" size=\"" + std::to_string(8 + i % 40) +
             "\">x</font>";
    return s;
}

void parseBench(benchmark::State& state, std::string (*make)(std::size_t)) {
    const std::string html = make(static_cast<std::size_t>(state.range(0)) * 1024);
    for (auto _ : state) benchmark::DoNotOptimize(parseHtmlText(html, CharFormat{}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void BM_HtmlUnmatchedClosings(benchmark::State& state) { parseBench(state, unmatchedClosings); }
void BM_HtmlNested(benchmark::State& state) { parseBench(state, nested); }
void BM_HtmlDistinctFormats(benchmark::State& state) { parseBench(state, distinctFormats); }

void BM_HtmlWriteBack(benchmark::State& state) {
    const auto text = parseHtmlText(distinctFormats(static_cast<std::size_t>(state.range(0)) * 1024), CharFormat{});
    for (auto _ : state) benchmark::DoNotOptimize(formatHtmlText(text, CharFormat{}));
}

// setFormat over a text that already holds many formats.
void BM_FormattedTextSetFormat(benchmark::State& state) {
    auto text = parseHtmlText(distinctFormats(static_cast<std::size_t>(state.range(0)) * 1024), CharFormat{});
    TextFormat bold;
    bold.bold = true;
    std::size_t at = 0;
    for (auto _ : state) {
        const std::size_t n = text.length();
        text.setFormat(at % n, at % n + 64, bold);
        at += 997;
    }
}

// Typing one character at a time into a text of many formats.
void BM_FormattedTextTyping(benchmark::State& state) {
    auto text = parseHtmlText(distinctFormats(static_cast<std::size_t>(state.range(0)) * 1024), CharFormat{});
    CharFormat f;
    for (auto _ : state) text.replace(text.length() / 2, text.length() / 2, u"y", f);
}

// A launcher label: format, wrapping, width and auto-size set before the
// text, then measured and drawn.
void BM_LabelSetUp(benchmark::State& state) {
    for (auto _ : state) {
        TextField t;
        TextFormat f;
        f.font = "_sans";
        f.size = 17;
        f.align = "center";
        t.setDefaultTextFormat(f);
        t.setSelectable(false);
        t.setWordWrap(true);
        t.setMultiline(true);
        t.setWidth(460);
        t.setAutoSize("left");
        t.setText("Preencha o login e a senha.");
        benchmark::DoNotOptimize(t.height());
    }
}

} // namespace

BENCHMARK(BM_HtmlUnmatchedClosings)->Arg(175)->Arg(875)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlNested)->Arg(175)->Arg(875)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlDistinctFormats)->Arg(175)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlWriteBack)->Arg(175)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormattedTextSetFormat)->Arg(175)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormattedTextTyping)->Arg(175)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelSetUp)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
