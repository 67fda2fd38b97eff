#pragma once
// The frameworks' one registration entry. A movie whose module carries the
// frameworks (the shell, the UI gallery, a test's stand-in) calls it once
// when it loads, with the domain it is loaded into: every class of every
// area is declared there by its qualified name, where other movies and the
// game's modules find it, and that domain becomes the one the frameworks
// look their peers up in.
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen {

void registerFrameworkClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen
