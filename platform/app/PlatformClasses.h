#pragma once
// The platform's own classes as code reaches them by qualified name
// ("flash.display.Sprite"): style sheets build them by name, movies subclass
// them, and reflection reports their declared properties.
namespace ambrel {

class ApplicationDomain;

// Registers the platform classes in the domain (the application's, by
// default); a second call changes nothing.
void registerPlatformClasses(ApplicationDomain& domain);
void registerPlatformClasses();

} // namespace ambrel
