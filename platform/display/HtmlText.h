#pragma once
// The HTML subset of text fields: <b>, <i>, <u>, <font color size face
// letterspacing>, <a href target>, <p align>, <br>, <textformat leftmargin
// rightmargin indent leading>, and the entities &amp; &lt; &gt; &quot;
// &apos; &nbsp; &#NN; &#xHH;. Unknown tags are dropped, markup that is not
// well formed is read as far as it makes sense and never fails.
#include "platform/display/FormattedText.h"

#include <string>
#include <string_view>

namespace ambrel {

// Characters take `base` where the markup says nothing.
FormattedText parseHtmlText(std::string_view html, const CharFormat& base);

// The markup of a text, one <P> per paragraph, that parseHtmlText reads back
// to the same characters and formats. An empty text shows `emptyFormat`.
std::string formatHtmlText(const FormattedText& text, const CharFormat& emptyFormat);

} // namespace ambrel
