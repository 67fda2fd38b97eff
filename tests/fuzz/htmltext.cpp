// A text field's HTML text, parsed and written back.
#include "FuzzInput.h"

#include "platform/display/FormattedText.h"
#include "platform/display/HtmlText.h"
#include "platform/display/TextFormat.h"

using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CharFormat base;
    auto text = parseHtmlText(fuzz::text(data, size), base);
    auto html = formatHtmlText(text, base);
    (void)parseHtmlText(html, base);
    return 0;
}
