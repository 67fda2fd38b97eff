#pragma once
// A text field: dynamic or input text with per-character formats, an HTML
// subset, device fonts, metrics, scrolling, selection and user editing. The
// field's box is its own width x height (text sits inside a 2-pixel
// gutter); setting width or height changes the box, not the scale.
#include "platform/display/FormattedText.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/TextFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ambrel {

class TextLayout;

struct TextLineMetrics {
    double x = 0, width = 0, height = 0, ascent = 0, descent = 0, leading = 0;
};

class TextField : public InteractiveObject {
public:
    // The name code reaches this class by; declareClass (in TextField.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.text.TextField";
    static ClassRef declareClass(ApplicationDomain& domain);

    TextField();
    ~TextField() override;

    // --- content ---
    // Line breaks read back as "\r"; "\n" and "\r\n" are stored as "\r".
    std::string text() const;
    // The new text takes the default format.
    void setText(const std::string& utf8);
    std::string htmlText() const;
    void setHtmlText(const std::string& html);
    void appendText(const std::string& utf8);
    // RangeError for indexes outside the text.
    void replaceText(int beginIndex, int endIndex, const std::string& utf8);
    void replaceSelectedText(const std::string& utf8);
    // In UTF-16 units.
    int length() const;

    // --- formats ---
    TextFormat defaultTextFormat() const { return TextFormat(defaultFormat_); }
    // Present fields replace those of the current default.
    void setDefaultTextFormat(const TextFormat& f);
    // -1, -1: the whole text; begin, -1: the one character at begin.
    void setTextFormat(const TextFormat& f, int beginIndex = -1, int endIndex = -1);
    TextFormat getTextFormat(int beginIndex = -1, int endIndex = -1) const;
    std::uint32_t textColor() const;
    void setTextColor(std::uint32_t rgb);

    // --- behaviour ---
    const std::string& type() const { return type_; }
    // "dynamic" or "input"; other values raise ArgumentError.
    void setType(const std::string& t);
    bool displayAsPassword() const { return password_; }
    void setDisplayAsPassword(bool v);
    // Most characters (UTF-16 units) the user may type; 0: no limit. Text
    // set by code may be longer.
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n < 0 ? 0 : n; }
    bool selectable() const { return selectable_; }
    void setSelectable(bool v);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    bool multiline() const { return multiline_; }
    void setMultiline(bool v) { multiline_ = v; }
    const std::string& autoSize() const { return autoSize_; }
    // "none", "left", "center", "right"; other values raise ArgumentError.
    void setAutoSize(const std::string& a);
    bool border() const { return border_; }
    void setBorder(bool v);
    std::uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(std::uint32_t rgb);
    bool background() const { return background_; }
    void setBackground(bool v);
    std::uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::uint32_t rgb);
    // Kept for code that reads them back; device fonts render the same way.
    const std::string& antiAliasType() const { return antiAliasType_; }
    void setAntiAliasType(const std::string& v) { antiAliasType_ = v; }
    double sharpness() const { return sharpness_; }
    void setSharpness(double v) { sharpness_ = v; }
    double thickness() const { return thickness_; }
    void setThickness(double v) { thickness_ = v; }
    const std::string& gridFitType() const { return gridFitType_; }
    void setGridFitType(const std::string& v) { gridFitType_ = v; }
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool v) { embedFonts_ = v; }
    // Auto by default; a screen in a right-to-left language sets it for the
    // texts it writes.
    TextDirection textDirection() const { return direction_; }
    void setTextDirection(TextDirection d);

    // --- box ---
    double boxWidth() const;
    double boxHeight() const;
    void setWidth(double w) override;
    void setHeight(double h) override;

    // --- metrics (field coordinates, as shown: scrolling included) ---
    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    // RangeError outside 0..numLines-1.
    TextLineMetrics getLineMetrics(int lineIndex) const;
    std::string getLineText(int lineIndex) const;
    int getLineOffset(int lineIndex) const;
    // None for a line break or an index outside the text.
    std::optional<Rectangle> getCharBoundaries(int charIndex) const;
    int getCharIndexAtPoint(double x, double y) const;
    int getLineIndexOfChar(int charIndex) const;

    // --- caret and selection ---
    int caretIndex() const { return static_cast<int>(caret_); }
    void setSelection(int beginIndex, int endIndex);
    int selectionBeginIndex() const { return static_cast<int>(std::min(anchor_, caret_)); }
    int selectionEndIndex() const { return static_cast<int>(std::max(anchor_, caret_)); }

    // --- scrolling ---
    // Lines count from 1.
    int scrollV() const;
    void setScrollV(int line);
    int maxScrollV() const;
    int bottomScrollV() const;
    double scrollH() const { return scrollH_; }
    void setScrollH(double px);
    double maxScrollH() const;

    // --- display hooks ---
    Rectangle contentBounds() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;
    void drawContent(cairo_t* cr, const RenderState& rs) const override;

    // --- input hooks ---
    bool acceptsFocus() const override { return true; }
    bool takesFocusOnPress() const override { return type_ == "input"; }
    void focusChanged(bool focused) override;
    void keyDownDefault(const KeyboardEvent& e) override;
    void textInputDefault(const std::string& utf8) override;

    // The current layout (for measuring helpers and tests).
    const TextLayout& layout() const;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    void contentChanged();
    // Setting `next` would leave the field as it is.
    bool keepsContent(const FormattedText& next) const;
    // The layout as the content now is, with the auto-sized box settled.
    void ensureLayout() const;
    // The box as it now is: measured only when auto-size still has to
    // settle it, so a field whose size is set is measured when its text is,
    // not when its bounds are read, and laid out when it is drawn.
    void settleBox() const;
    void buildLayout() const;
    // The text's width and height as a layout gives them: from the current
    // layout, or from a layout made before (in this thread) of the same text
    // in the same box, or laid out now.
    std::pair<double, double> measure() const;
    std::pair<double, double> measureAnew() const;
    // textWidth and textHeight, with the auto-sized box settled.
    std::pair<double, double> textSize() const;
    // The box width that fits the text on one line.
    double autoWidth() const;
    // Takes that width, moving the field so the anchored side stays put.
    void growAbout(double newWidth);
    void clampScroll();
    void keepCaretVisible();
    void setCaret(std::size_t caret, bool extend);
    // A user edit: replaces the selection by `ins` (already cut to maxChars)
    // and sends "change".
    void userReplace(std::u16string ins);
    void userInsert(const std::string& utf8, bool announce);
    void onMouseDown(double localX, double localY, bool shift);
    bool caretShown() const;
    bool hasFocus() const;
    std::size_t clampIndex(int i) const;

    FormattedText content_;
    CharFormat defaultFormat_;
    std::string type_ = "dynamic";
    bool password_ = false;
    int maxChars_ = 0;
    bool selectable_ = true;
    bool wordWrap_ = false;
    bool multiline_ = false;
    std::string autoSize_ = "none";
    bool border_ = false;
    std::uint32_t borderColor_ = 0x000000;
    bool background_ = false;
    std::uint32_t backgroundColor_ = 0xFFFFFF;
    std::string antiAliasType_ = "normal";
    double sharpness_ = 0;
    double thickness_ = 0;
    std::string gridFitType_ = "pixel";
    bool embedFonts_ = false;
    TextDirection direction_ = TextDirection::Auto;

    // Auto-size settles the box when a size is read or the field is drawn,
    // so a label set up property by property is laid out once.
    mutable double width_ = 100, height_ = 100;
    mutable bool widthPending_ = false, heightPending_ = false;
    // The box was sized by hand since the text last changed: the same text
    // set again sizes it anew under autoSize.
    bool boxSetSinceText_ = false;
    std::size_t anchor_ = 0, caret_ = 0;
    int scrollV_ = 1;
    double scrollH_ = 0;
    double caretEpochMs_ = 0;
    std::uint64_t blinkHook_ = 0;
    mutable bool blinkShown_ = false;

    mutable std::unique_ptr<TextLayout> layout_;
    mutable bool layoutDirty_ = true;
    // What the text measured since it was last laid out anew, until a layout is made.
    mutable std::optional<std::pair<double, double>> measured_;
};

using TextFieldRef = std::shared_ptr<TextField>;

} // namespace ambrel
