#pragma once
// A text field with per-frame filters and per-frame text formats (buttons
// show their frames on it), optional shortening with "..." and a one-time
// growth to fit its text. Not a component: it applies changes at once.
#include "framework/core/Disposeable.h"
#include "framework/ui/core/StyledParts.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace com::quillsen::ui::text {

class FilterFrameText : public ambrel::TextField, public core::Disposeable {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.text.FilterFrameText";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    static constexpr const char* P_frameFilters = "frameFilters";

    FilterFrameText();

    const std::string& stylename() const { return stylename_; }
    void setStylename(const std::string& v) { stylename_ = v; }
    int id() const { return id_; }
    void setId(int v) { id_ = v; }
    int totalFrame() const { return static_cast<int>(formats_.size()); }
    int currentFrame() const { return frame_; }
    const std::string& idfilterString() const { return filterString_; }
    void setFilterString(const std::string& v);
    void setFrameFilters(const FrameFilters& v) { frameFilters_ = v; }
    void setFrameFiltersValue(const ambrel::Value& v) { frameFilters_ = frameFiltersFromValue(v); }
    const std::string& textFormatStyle() const { return textFormatStyle_; }
    void setTextFormatStyle(const std::string& v);
    void setIsAutoFitLength(bool v) { isAutoFitLength_ = v; }
    void setAutoDisplay(bool v) { autoDisplay_ = v; }

    // Frames count from 1; a frame without a filter list or format keeps
    // what the field shows.
    void setFrame(int frameIndex);
    // Shortens, re-applies the given width, grows once, shows the frame.
    void setText(const std::string& utf8);
    std::string textValue() const { return text(); }
    void setWidth(double w) override;
    void setHeight(double h) override;
    // "input" also lets the pointer in (it stays in afterwards).
    void setType(const std::string& t);
    std::string typeValue() const { return type(); }
    void setFocus();
    void removeFromParent(bool disposeIt = false);
    void dispose() override;

    // The first `units` UTF-16 units of the text, moved back so that no
    // character (a surrogate pair, a base with its marks) is cut.
    static std::string cutAtCharacter(const std::string& utf8, int units);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    std::string stylename_;
    int id_ = -1;
    int frame_ = 1;
    std::vector<std::shared_ptr<ambrel::TextFormat>> formats_; // null: that frame has none
    FrameFilters frameFilters_;
    std::string filterString_;
    std::string textFormatStyle_;
    bool isAutoFitLength_ = false;
    bool autoDisplay_ = true;
    std::optional<double> givenWidth_, givenHeight_;
    bool grewWidth_ = false, grewHeight_ = false;
};

using FilterFrameTextRef = std::shared_ptr<FilterFrameText>;

} // namespace com::quillsen::ui::text
