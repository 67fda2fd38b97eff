#pragma once
// The progress panel over the character-creation screen: a clip of the UI
// module "mainloadingii" (class "asset.loading.MainLoadingAssetII") with two
// bars and their lines, driven as a loading view by the client launch.
// Until the module's class is defined the panel asks for the module and waits;
// once hidden, or when the module came without the class, it builds and shows
// nothing and every operation does nothing.
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"

#include <memory>
#include <string>

namespace ambrel {
class ApplicationDomain;
}

namespace shell {

class MaxLoadingII : public ambrel::Object {
public:
    static constexpr const char* kClassName = "MaxLoadingII";
    static constexpr const char* UIMODULE_NAME = "mainloadingii";
    static constexpr const char* ASSET_CLASS = "asset.loading.MainLoadingAssetII";
    static constexpr double kX = 173, kY = -248;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static const std::shared_ptr<MaxLoadingII>& Instance();
    static bool exists();

    void show(const ambrel::DisplayObjectContainerRef& container);
    void setProgress(double percent);
    void setItemLoaderInfo(double ratio, const std::string& label);
    void hide();

    // The lines the panel shows: "Total   " + p + "%"; the stage name of the
    // label (none for an empty one) + five blanks + the item percentage + "%".
    static std::string totalLine(int percent);
    static std::string itemLine(double ratio, const std::string& label);
    // The item percentage of a ratio: cut toward zero, 0 when not finite.
    static int itemPercent(double ratio);
    // The Portuguese stage name of the client's labels.
    static std::string etapaPtbr(const std::string& label);

    // For tests and the headless road.
    const ambrel::DisplayObjectContainerRef& clip() const { return clip_; }
    bool hidden() const { return hidden_; }
    int lastProgress() const { return last_; }

    MaxLoadingII() = default;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void start();
    void onModule();
    void build();
    void place();

    ambrel::DisplayObjectContainerRef clip_;
    std::weak_ptr<ambrel::DisplayObjectContainer> container_;
    std::shared_ptr<ambrel::MovieClip> bar_, childBar_;
    ambrel::TextFieldRef loadPro_, childLoadPro_;
    int last_ = 0;
    bool waiting_ = false, hidden_ = false;
};

} // namespace shell
