// The shell's test bridge: page callbacks that let a test page (here the
// launcher's loopback port) read the display tree, find what lies under a
// point and read a few facts of the running game. Every answer is plain
// text; nothing a query returns can hold a field or line separator, a
// password field's text never leaves, and every walk is bounded.
#include "shell/Loading.h"

#include "framework/loader/DisplayLoader.h"

#include "platform/app/ExternalInterface.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"
#include "platform/util/Utf8.h"

#include <cmath>

namespace shell {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;

namespace {

// Tab, CR, LF and "~" become blanks: no field holds a separator.
std::string clean(std::string s) {
    for (auto& c : s)
        if (c == '\t' || c == '\r' || c == '\n' || c == '~') c = ' ';
    return s;
}

std::string classNameOf(const DisplayObject& o) {
    std::string text = Value(ObjectRef(std::const_pointer_cast<DisplayObject>(o.self<DisplayObject>()))).toString();
    const std::string prefix = "[object ";
    if (text.rfind(prefix, 0) == 0 && text.size() > prefix.size())
        text = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    return clean(text);
}

std::string segmentOf(const DisplayObject& o) {
    const std::string& name = o.name();
    if (!name.empty() && name.rfind("instance", 0) != 0) return clean(name);
    int index = 0;
    if (auto p = o.parent()) index = p->getChildIndex(std::const_pointer_cast<DisplayObject>(o.self<DisplayObject>()));
    return classNameOf(o) + "#" + std::to_string(index);
}

bool clickable(const DisplayObject& o) {
    return o.hasEventListener(MouseEvent::CLICK) || o.hasEventListener(MouseEvent::MOUSE_DOWN);
}

// "/" and the segments from the stage's child down, the 60 nearest the object.
std::string pathOf(const DisplayObject& o) {
    std::vector<std::string> segments;
    std::shared_ptr<const DisplayObject> at = o.self<DisplayObject>();
    while (at && !dynamic_cast<const Stage*>(at.get()) && segments.size() < Loading::kMaxPathSegments) {
        segments.push_back(segmentOf(*at));
        at = at->parent();
    }
    std::string out;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) out += "/" + *it;
    return out;
}

std::string wholeText(double d) { return std::to_string(static_cast<long long>(std::trunc(d))); }

ClassRef gameClass(const std::string& name) {
    auto domain = DisplayLoader::codeDomain();
    return domain ? domain->findDefinition(name) : nullptr;
}

} // namespace

std::string Loading::tavTree(const Stage& stage, const std::string& maxDepthText, const std::string& filterText,
                             const std::string& mode) {
    // Not a number, 0 or less: 14; more than 64 counts as 64.
    const double wanted = Value(maxDepthText).toNumber();
    int maxDepth = kTreeDepth;
    if (wanted >= 1) maxDepth = wanted > kMaxTreeDepth ? kMaxTreeDepth : static_cast<int>(std::trunc(wanted));
    const std::string filter = util::toLower(filterText);
    const bool all = mode == "tudo";
    const double stageW = stage.stageWidth(), stageH = stage.stageHeight();

    struct Item {
        std::shared_ptr<const DisplayObject> object;
        int depth;
        std::string path;
    };
    std::vector<Item> stack;
    stack.push_back({stage.self<DisplayObject>(), 0, ""});
    std::string out;
    std::size_t lines = 0, visited = 0;
    while (!stack.empty() && lines < kMaxTreeLines && visited < kMaxTreeVisits) {
        Item item = std::move(stack.back());
        stack.pop_back();
        ++visited;
        const DisplayObject& o = *item.object;
        if (!o.visible() || o.alpha() <= 0.01) continue;
        const Rectangle r = o.getBounds(stage);
        if (r.width < 1 || r.height < 1 || r.x + r.width <= 0 || r.y + r.height <= 0 || r.x >= stageW || r.y >= stageH)
            continue;
        const auto* field = dynamic_cast<const TextField*>(&o);
        const bool secret = field && field->displayAsPassword();
        const std::string text =
            field && !secret ? util::firstChars(clean(field->text()), kMaxTextChars) : std::string();
        const bool click = clickable(o);
        if (all || click || (field && !field->text().empty())) {
            const bool match = filter.empty() || util::toLower(item.path).find(filter) != std::string::npos ||
                               (!secret && util::toLower(text).find(filter) != std::string::npos);
            if (match) {
                std::string line = std::to_string(item.depth) + "\t" + item.path + "\t" + classNameOf(o) + "\t" +
                                   wholeText(r.x) + "," + wholeText(r.y) + "," + wholeText(r.width) + "," +
                                   wholeText(r.height) + "\t" + (click ? "1" : "0") + "\t" + text;
                if (out.size() + line.size() + 3 >= kMaxAnswerBytesOfTree) break;
                if (lines > 0) out += "~~~";
                out += line;
                ++lines;
            }
        }
        const auto* container = o.asContainer();
        if (container && item.depth < maxDepth) {
            const auto& children = container->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({*it, item.depth + 1, item.path + "/" + segmentOf(**it)});
        }
    }
    return out;
}

std::string Loading::tavAt(const Stage& stage, const std::string& xText, const std::string& yText) {
    const double x = Value(xText).toNumber(), y = Value(yText).toNumber();
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    const auto under = stage.getObjectsUnderPoint(Point{x, y});
    std::string out;
    std::size_t lines = 0;
    for (std::size_t i = under.size(); i-- > 0 && lines < kMaxAtLines;) {
        const auto& o = under[i];
        std::string near;
        std::shared_ptr<DisplayObject> at = o;
        for (std::size_t step = 0; at && step < kClickableSteps; ++step, at = at->parent()) {
            if (clickable(*at)) {
                near = pathOf(*at);
                break;
            }
        }
        if (lines > 0) out += "~~~";
        out += pathOf(*o) + "\t" + classNameOf(*o) + "\t" + near;
        ++lines;
    }
    return out;
}

std::string Loading::tavGet(const std::string& key) {
    auto players = gameClass("brevan.manager.PlayerManager");
    auto scenes = gameClass("brevan.scene.SceneManager");
    if (!players || !scenes) return "erro: core ainda nao carregou";
    try {
        if (key == "cena") return getMember(scenes->getStatic("instance").toObject(), "currentType").toString();
        auto model = getMember(players->getStatic("instance").toObject(), "currentPlayerModel").toObject();
        auto info = getMember(model, "playerInfo").toObject();
        if (!info) throw TypeError("Error #1009: Cannot access a property or method of a null object reference.");
        if (key == "jogador.nome") return getMember(info, "nickName").toString();
        if (key == "jogador.id") return getMember(info, "userId").toString();
        if (key == "jogador.classe") return getMember(info, "job").toString();
        return "erro: chave desconhecida (use cena, jogador.nome, jogador.id, jogador.classe)";
    } catch (const std::exception& e) {
        return std::string("erro: ") + e.what();
    }
}

void Loading::tavSetup() {
    std::weak_ptr<Loading> weak = self<Loading>();
    auto withStage = [weak](const std::function<std::string(const Stage&)>& f) -> Value {
        auto me = weak.lock();
        auto st = me ? me->stage() : nullptr;
        if (!st) return Value(std::string("erro: sem palco"));
        try {
            return Value(f(*st));
        } catch (const std::exception& e) {
            return Value(std::string("erro: ") + e.what());
        }
    };
    auto text = [](const std::vector<Value>& a, std::size_t i) {
        return i < a.size() && !a[i].isNullish() ? a[i].toString() : std::string();
    };
    try {
        ExternalInterface::addCallback("tavPing", [](const std::vector<Value>&) { return Value("pong"); });
        ExternalInterface::addCallback("tavTree", [withStage, text](const std::vector<Value>& a) {
            return withStage([&](const Stage& s) { return tavTree(s, text(a, 0), text(a, 1), text(a, 2)); });
        });
        ExternalInterface::addCallback("tavAt", [withStage, text](const std::vector<Value>& a) {
            return withStage([&](const Stage& s) { return tavAt(s, text(a, 0), text(a, 1)); });
        });
        ExternalInterface::addCallback("tavGet",
                                       [text](const std::vector<Value>& a) { return Value(tavGet(text(a, 0))); });
    } catch (const std::exception& e) {
        util::trace(std::string("[TAV] ponte de teste nao registrou: ") + e.what());
    }
}

} // namespace shell
