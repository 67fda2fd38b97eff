/*
 * Keeps one loading panel in a slot, builds it from a clip class in the client's code domain and
 * writes progress to its bars and text lines. Instance creates the panel and calls start, which
 * builds the clip at once or requests the module and leaves the rest to onModule. show may come
 * before or after the module: the clip is placed once both it and a container are there. hide ends
 * a panel for good and frees the slot, so the next Instance call makes a new one.
 */
#include "shell/MaxLoadingII.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/utils/ObjectUtils.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/loader/ByName.h"
#include "platform/util/Trace.h"

#include <cmath>

namespace shell {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;
using com::quillsen::utils::ObjectUtils;

namespace {

std::shared_ptr<MaxLoadingII>& slot() {
    static std::shared_ptr<MaxLoadingII> one;
    return one;
}

// A named part of a clip of the module: its child of that name, else a
// member its class declares.
ObjectRef partOf(const ObjectRef& parent, const std::string& name) {
    if (!parent) return nullptr;
    if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(parent))
        if (auto child = c->getChildByName(name)) return child;
    return hasMember(parent, name) ? getMember(parent, name).toObject() : nullptr;
}

// A text that takes no selection and no pointer (so no wheel either).
TextFieldRef quietText(const ObjectRef& object) {
    auto t = std::dynamic_pointer_cast<TextField>(object);
    if (!t) return nullptr;
    t->setSelectable(false);
    t->setMouseEnabled(false);
    return t;
}

// NaN and the infinities give 0, since converting them to int is undefined; 45.6 gives 45.
int wholePercent(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0; }

} // namespace

// Returns a reference to the slot itself, which reads as null after hide, so a caller that needs
// the panel longer takes a copy. start runs outside the constructor because it binds the object
// through self().
const std::shared_ptr<MaxLoadingII>& MaxLoadingII::Instance() {
    auto& one = slot();
    if (!one) {
        one = std::make_shared<MaxLoadingII>();
        one->start();
    }
    return one;
}

bool MaxLoadingII::exists() { return slot() != nullptr; }

// Looks for a piece of the label byte for byte, so case and encoding matter; the first match wins.
std::string MaxLoadingII::etapaPtbr(const std::string& label) {
    if (label.find("başlatılıyor") != std::string::npos) return "Iniciando o jogo";
    if (label.find("Yeni Oyuncu") != std::string::npos) return "Preparando o mundo";
    return "Carregando";
}

std::string MaxLoadingII::totalLine(int percent) { return "Total   " + std::to_string(percent) + "%"; }

int MaxLoadingII::itemPercent(double ratio) { return wholePercent(ratio * 100); }

// A ratio of 0.5 with a label containing "Yeni Oyuncu" gives "Preparando o mundo", the blanks and
// "50%".
std::string MaxLoadingII::itemLine(double ratio, const std::string& label) {
    const std::string f = std::to_string(itemPercent(ratio)) + "%";
    return label.empty() ? "     " + f : etapaPtbr(label) + "     " + f;
}

void MaxLoadingII::start() {
    if (byname::find(DisplayLoader::codeDomain(), ASSET_CLASS)) {
        build();
        return;
    }
    // Raised before the request, so that onModule clears it even when the answer comes inside
    // load.
    waiting_ = true;
    auto done = Function::bind(self<MaxLoadingII>(), &MaxLoadingII::onModule);
    LoaderManagerII::instance()->load(ComponentSetting::getUISourcePath(UIMODULE_NAME), LoaderInfo::MODULE_LOADER, 8,
                                      done);
}

void MaxLoadingII::onModule() {
    waiting_ = false;
    // The panel may have been hidden while the module loaded; a clip built now would stay, as a
    // second hide returns early.
    if (hidden_) return;
    if (!byname::find(DisplayLoader::codeDomain(), ASSET_CLASS)) {
        util::trace(std::string("MaxLoadingII: the module did not define ") + ASSET_CLASS + "; no panel");
        return;
    }
    build();
    place();
}

void MaxLoadingII::build() {
    byname::attempt("MaxLoadingII: the panel was not built", [&] {
        auto clip = std::dynamic_pointer_cast<DisplayObjectContainer>(
            byname::find(DisplayLoader::codeDomain(), ASSET_CLASS)->construct());
        if (!clip) throw std::runtime_error(std::string(ASSET_CLASS) + " is not a display container");
        // Stored before the parts are looked up, so a failure among them still leaves a panel to
        // show. A part that is not found stays null and the setters pass over it.
        clip_ = clip;
        bar_ = std::dynamic_pointer_cast<MovieClip>(partOf(partOf(clip, "progressBarMc"), "pro"));
        childBar_ = std::dynamic_pointer_cast<MovieClip>(partOf(partOf(clip, "childProgressBarMc"), "pro"));
        loadPro_ = quietText(partOf(clip, "loadPro"));
        childLoadPro_ = quietText(partOf(clip, "childLoadPro"));
    });
    if (!clip_) return;
    setProgress(1);
    setItemLoaderInfo(0, "");
}

void MaxLoadingII::place() {
    auto container = container_.lock();
    if (!clip_ || !container) return;
    clip_->setX(kX);
    clip_->setY(kY);
    container->addChild(clip_);
}

void MaxLoadingII::show(const DisplayObjectContainerRef& container) {
    if (hidden_) return;
    // Held weakly, so the panel does not keep the screen alive. While the module loads only the
    // container is noted, and onModule places the clip.
    container_ = container;
    if (!waiting_) place();
}

// Values that come before the clip is built are dropped, not kept for later: the panel opens at
// the 1 set in build.
void MaxLoadingII::setProgress(double percent) {
    if (!clip_ || hidden_) return;
    const int p = wholePercent(percent);
    last_ = p;
    if (bar_) bar_->gotoAndStop(p);
    if (loadPro_) loadPro_->setText(totalLine(p));
}

void MaxLoadingII::setItemLoaderInfo(double ratio, const std::string& label) {
    if (!clip_ || hidden_) return;
    if (childBar_) childBar_->gotoAndStop(itemPercent(ratio));
    if (childLoadPro_) childLoadPro_->setText(itemLine(ratio, label));
}

void MaxLoadingII::hide() {
    if (hidden_) return;
    hidden_ = true;
    // Keeps the object alive while the slot, perhaps its last owner, lets go of it.
    auto keep = self<MaxLoadingII>();
    auto clip = std::move(clip_);
    clip_.reset();
    bar_.reset();
    childBar_.reset();
    loadPro_.reset();
    childLoadPro_.reset();
    container_.reset();
    if (slot() == keep) slot().reset();
    if (clip) {
        ObjectUtils::disposeViolentMc(clip);
        if (auto p = clip->parent()) p->removeChild(clip);
    }
}

ClassRef MaxLoadingII::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<MaxLoadingII>(kClassName)
        .staticProperty(
            "Instance", +[]() -> std::shared_ptr<MaxLoadingII> { return MaxLoadingII::Instance(); })
        .staticMethod("etapaPtbr", &MaxLoadingII::etapaPtbr)
        .methodRaw(
            "show",
            [](MaxLoadingII& m, const Args& a) {
        m.show(argAt(a, 0).as<DisplayObjectContainer>());
        return Value();
            })
        .methodRaw(
            "setProgress",
            [](MaxLoadingII& m, const Args& a) {
        m.setProgress(argAt(a, 0).toNumber());
        return Value();
            })
        .methodRaw(
            "setItemLoaderInfo",
            [](MaxLoadingII& m, const Args& a) {
        // A null label becomes an empty text, which itemLine shows as the percentage alone.
        m.setItemLoaderInfo(argAt(a, 0).toNumber(), argAt(a, 1).isNullish() ? std::string() : argAt(a, 1).toString());
        return Value();
            })
        .method("hide", &MaxLoadingII::hide)
        .property("clip", &MaxLoadingII::clip)
        .registerIn(domain);
}

} // namespace shell
