#include "CreationStandIns.h"

#include "platform/core/ClassDef.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/util/Text.h"

#include <stdexcept>

namespace shelltest {

using namespace ambrel;

StandInLog& standInLog() {
    static StandInLog log;
    return log;
}

void resetStandIns() { standInLog() = StandInLog{}; }

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
        const auto end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return out;
        at = end + 1;
    }
}

// An analyzer: its completion gets the analyzer itself.
class StandInAnalyzer : public Object {
public:
    explicit StandInAnalyzer(FunctionRef done) : done_(std::move(done)) {}
    void completed() {
        if (done_) done_->call({Value(self<Object>())});
    }

private:
    FunctionRef done_;
};

class StandInWordAnalyzer : public StandInAnalyzer {
public:
    using StandInAnalyzer::StandInAnalyzer;
};
class StandInLanguageAnalyzer : public StandInAnalyzer {
public:
    using StandInAnalyzer::StandInAnalyzer;
    RecordRef languages = makeRecord();
};
class StandInAgents : public Object {};

bool define(ApplicationDomain& domain, const char* name, std::vector<std::string>& took,
            const std::function<void()>& declare) {
    if (domain.hasDefinition(name)) return false;
    declare();
    took.emplace_back(name);
    return true;
}

// The module's panel: two bars of 100 frames and their lines.
std::shared_ptr<MovieClip> bar() {
    auto t = std::make_shared<Timeline>();
    for (int n = 1; n <= 100; ++n) {
        FramePlacement p;
        p.depth = 1;
        p.characterId = static_cast<std::uint32_t>(n);
        p.create = [n] {
            auto s = std::make_shared<Sprite>();
            s->graphics()->beginFill(0xD0A030, 1);
            s->graphics()->drawRect(0, 0, 3.0 * n, 8);
            s->graphics()->endFill();
            return s;
        };
        t->frames.push_back({p});
    }
    auto clip = MovieClip::create(t);
    clip->setName("pro");
    return clip;
}

// Drawn below the clip's origin, as the module draws it: shown at (173, -248)
// in the creation screen, it stands over the screen's middle.
std::shared_ptr<MovieClip> panel() {
    constexpr double top = 470;
    auto clip = MovieClip::create(nullptr);
    auto g = clip->graphics();
    g->beginFill(0x101820, 0.9);
    g->drawRect(0, top, 340, 90);
    g->endFill();
    double y = top + 10;
    for (const char* name : {"progressBarMc", "childProgressBarMc"}) {
        auto holder = std::make_shared<Sprite>();
        holder->setName(name);
        holder->setX(20);
        holder->setY(y);
        holder->addChild(bar());
        clip->addChild(holder);
        y += 40;
    }
    y = top + 22;
    for (const char* name : {"loadPro", "childLoadPro"}) {
        auto text = std::make_shared<TextField>();
        text->setName(name);
        text->setX(20);
        text->setY(y);
        text->setWidth(300);
        text->setSelectable(true);
        clip->addChild(text);
        y += 40;
    }
    return clip;
}

} // namespace

std::vector<std::string> registerShellStandIns(ApplicationDomain& domain) {
    std::vector<std::string> took;
    define(domain, "manager.FilterWordManager", took, [&] {
        ClassBuilder<Object>("manager.FilterWordManager")
            .staticProperty(
                "filterTrim", +[] { return standInLog().filterTrim; },
                +[](bool v) { standInLog().filterTrim = v; })
            .staticProperty("hasSetup", +[] { return standInLog().filterSetUp; })
            .staticMethodRaw("setup",
                             [](const Args&) {
            standInLog().filterSetUp = true;
            return Value();
                             })
            .registerIn(domain);
    });
    define(domain, "manager.AgentFilterManager", took, [&] {
        ClassBuilder<StandInAgents>("standin.AgentFilterInstance")
            .methodRaw("setup",
                       [](StandInAgents&, const Args& a) {
            standInLog().agentLists.push_back(argAt(a, 0).toString());
            standInLog().agentSetUp = true;
            return Value();
                       })
            .registerIn(domain);
        ClassBuilder<Object>("manager.AgentFilterManager")
            .staticProperty("hasSetup", +[] { return standInLog().agentSetUp; })
            .staticProperty(
                "Instance", +[]() -> ObjectRef {
                    static auto one = std::make_shared<StandInAgents>();
                    return one;
                })
            .registerIn(domain);
    });
    define(domain, "com.quillsen.loader.FilterWordAnalyzer", took, [&] {
        ClassBuilder<StandInWordAnalyzer>("com.quillsen.loader.FilterWordAnalyzer")
            .factory([](const Args& a) { return std::make_shared<StandInWordAnalyzer>(argAt(a, 0).toFunction()); }, 1)
            .methodRaw("analyze",
                       [](StandInWordAnalyzer& an, const Args& a) {
            const std::string text = argAt(a, 0).toString();
            if (lines(text).size() < 3)
                throw std::runtime_error("FilterWordAnalyzer: a word list has three lines");
            standInLog().wordLists.push_back(text);
            an.completed();
            return Value();
                       })
            .registerIn(domain);
    });
    define(domain, "com.quillsen.loader.LanguageAnalyzer", took, [&] {
        ClassBuilder<StandInLanguageAnalyzer>("com.quillsen.loader.LanguageAnalyzer")
            .factory(
                [](const Args& a) { return std::make_shared<StandInLanguageAnalyzer>(argAt(a, 0).toFunction()); }, 1)
            .variable("languages", &StandInLanguageAnalyzer::languages)
            .methodRaw("analyze",
                       [](StandInLanguageAnalyzer& an, const Args& a) {
            const std::string text = argAt(a, 0).toString();
            standInLog().languageTexts.push_back(text);
            for (const auto& line : lines(text)) {
                const auto colon = line.find(':');
                if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
                an.languages->set(line.substr(0, colon), Value(line.substr(colon + 1)));
            }
            an.completed();
            return Value();
                       })
            .registerIn(domain);
    });
    return took;
}

std::vector<std::string> registerModuleStandIns(ApplicationDomain& domain) {
    std::vector<std::string> took;
    define(domain, "asset.loading.MainLoadingAssetII", took, [&] {
        ClassBuilder<Object>("asset.loading.MainLoadingAssetII")
            .base(MovieClip::kClassName)
            .factory([](const Args&) { return std::static_pointer_cast<Object>(panel()); })
            .registerIn(domain);
    });
    define(domain, "asset.mainloadingii.register.MainFigureBack", took, [&] {
        ClassBuilder<Object>("asset.mainloadingii.register.MainFigureBack")
            .base(BitmapData::kClassName)
            .factory([](const Args&) {
                return std::static_pointer_cast<Object>(std::make_shared<BitmapData>(16, 16, false, 0x102030));
            })
            .registerIn(domain);
    });
    return took;
}

} // namespace shelltest
