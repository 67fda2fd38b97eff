// The shell's two text services, each beside its yardstick in one run:
// - the word filter masking a 200-character chat line against 5000 words,
//   against searching the same line, lower-cased beforehand, for each word
//   (what trimming, lower-casing, the channel names, the UTF-16 positions and
//   the masks add to the searches themselves);
// - the translation table made from a 40000-line "language.txt", against
//   splitting the same text into lines (what the escapes, the notes and the
//   table add to reading the lines).
#include "shell/manager/AgentFilterManager.h"
#include "shell/manager/FilterWordManager.h"
#include "shell/manager/LanguageMgr.h"

#include "framework/loader/FilterWordAnalyzer.h"
#include "framework/loader/LanguageAnalyzer.h"

#include "platform/core/Record.h"
#include "platform/util/Random.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace ambrel;
using com::quillsen::loader::FilterWordAnalyzer;
using com::quillsen::loader::LanguageAnalyzer;
using manager::FilterWordManager;

namespace {

constexpr int kWords = 5000;
constexpr int kLines = 40000;
constexpr std::size_t kLineLength = 200;

// Words of 3 to 9 letters, a few with the accented letters of the game's
// languages, drawn from a fixed seed.
std::vector<std::string> wordList() {
    util::Random random(5000);
    static const char* const accented[] = {"ç", "ã", "é", "ö", "ş", "ñ"};
    std::vector<std::string> words;
    while (words.size() < kWords) {
        std::string w;
        const int length = 3 + static_cast<int>(random.random() * 7);
        for (int i = 0; i < length; ++i) {
            if (random.random() < 0.05) w += accented[static_cast<int>(random.random() * 6)];
            else w += static_cast<char>('a' + static_cast<int>(random.random() * 26));
        }
        words.push_back(w);
    }
    return words;
}

// A chat line of 200 characters with two of the list's words in capitals
// and a channel name in brackets.
std::string chatLine(const std::vector<std::string>& words) {
    std::string line = "[Equipe] Olá pessoal, alguém vai para a masmorra de Kelvia hoje à noite? Eu levo as poções, " +
                       util::toUpper(words[1234]) + " e quem tiver " + util::toUpper(words[4321]) +
                       " traga também, vamos";
    while (util::utf16Length(line) < kLineLength) line += " vamos";
    return util::utf16Substring(line, 0, kLineLength);
}

// A translation text as the game's: dotted ids, comments, notes after "##",
// escaped line breaks, CR LF endings; the seven channel names among them.
std::string languageText() {
    std::string text = "# Ambrel Online, textos do cliente\r\n"
                       "chat.datas.getChatChannelName.TEAM:Equipe\r\n"
                       "chatII.datas.getChatChannelName.consortiaChannel:Guilda\r\n"
                       "brevan.manager.FilterWordManager.Current:Atual\r\n"
                       "chat.view.PrivateChatFrame.title:Privado\r\n"
                       "chat.datas.getChatChannelName.SMALLBUGLE:Corneta\r\n"
                       "chat.datas.getChatChannelName.BIGBUGLE:Trombeta\r\n"
                       "brevan.manager.FilterWordManager.OutAreaBigBugle:Fora da área\r\n";
    for (int i = 8; i < kLines; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 8) {
        case 0: text += "# seção " + n + "\r\n"; break;
        case 1: text += "brevan.view.frame.Window" + n + ".title:Janela {0} de {1}  ## nota do tradutor\r\n"; break;
        case 2: text += "brevan.view.tip.Item" + n + ".content:Primeira linha\\nsegunda linha " + n + "\r\n"; break;
        default: text += "brevan.module.view.Panel" + n + ".content01:Texto número " + n + " do painel\r\n"; break;
        }
    }
    return text;
}

// Set up as the new-account path leaves them: the word list, an empty agent
// list and the translation table with the channel names.
struct Services {
    std::vector<std::string> words = wordList();
    std::string language = languageText();

    Services() {
        std::string list = "<>{}\n\n";
        for (std::size_t i = 0; i < words.size(); ++i) list += (i ? "|" : "") + words[i];
        auto filter = std::make_shared<FilterWordAnalyzer>();
        filter->analyze(Value(list));
        FilterWordManager::setup(*filter);
        manager::AgentFilterManager::Instance()->setup(Value(""));
        auto table = std::make_shared<LanguageAnalyzer>();
        table->analyze(Value(language));
        manager::LanguageMgr::setup(Value(makeRecord({{"languages", Value(table->languages())}})));
    }
};

Services& services() {
    static Services s;
    return s;
}

void FilterWrodOfAChatLine(benchmark::State& state) {
    auto& s = services();
    const std::string line = chatLine(s.words);
    util::Random::global().seed(1);
    // The filter's trace line is part of its cost; the capture keeps it off
    // the bench's own output.
    util::TraceCapture trace;
    std::string masked;
    for (auto _ : state) {
        masked = FilterWordManager::filterWrod(line);
        benchmark::DoNotOptimize(masked);
    }
    if (masked == line || masked.find("[Equipe]") != std::string::npos)
        state.SkipWithError("the line was not masked as it should be");
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(FilterWrodOfAChatLine)->Unit(benchmark::kMicrosecond);

void SearchOfTheLowerCasedLineForEachWord(benchmark::State& state) {
    auto& s = services();
    const std::string line = util::toLower(chatLine(s.words));
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const auto& w : s.words) found += line.find(w) != std::string::npos;
        benchmark::DoNotOptimize(found);
    }
    if (found < 2) state.SkipWithError("the line holds two of the words");
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(SearchOfTheLowerCasedLineForEachWord)->Unit(benchmark::kMicrosecond);

void LanguageAnalyzerOfTheTranslationText(benchmark::State& state) {
    const Value text(services().language);
    std::size_t entries = 0;
    for (auto _ : state) {
        auto analyzer = std::make_shared<LanguageAnalyzer>();
        analyzer->analyze(text);
        entries = analyzer->languages()->size();
        benchmark::DoNotOptimize(entries);
    }
    if (entries != kLines - kLines / 8) state.SkipWithError("the table does not hold every text");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(LanguageAnalyzerOfTheTranslationText)->Unit(benchmark::kMillisecond);

void TranslationTextSplitIntoLines(benchmark::State& state) {
    const std::string& text = services().language;
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> lines;
        const std::string_view all(text);
        for (std::size_t start = 0; start <= all.size();) {
            std::size_t end = all.find('\n', start);
            if (end == std::string_view::npos) end = all.size();
            lines.emplace_back(all.substr(start, end - start));
            start = end + 1;
        }
        count = lines.size();
        benchmark::DoNotOptimize(lines);
    }
    if (count != kLines + 1) state.SkipWithError("every line and the empty one after the last LF");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(TranslationTextSplitIntoLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
