#pragma once
// The text classes as code and style sheets reach them by name:
// "flash.text.TextField" and "flash.text.TextFormat" (whose constructor
// takes font, size, colour, bold, italic, underline, url, target, align,
// left margin, right margin, indent and leading; an empty or missing
// argument leaves that field unset).
namespace ambrel {

class ApplicationDomain;

void declareTextClasses(ApplicationDomain& domain);

} // namespace ambrel
