#pragma once
// The translation table of the shell and of the game client
// ("manager.LanguageMgr"). The client finds the shell's class first in the
// shared code domain, so whichever of the two sets it up first fills it; the
// launcher reads one text of it by name to recognise a dropped connection.
#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include <string>
#include <vector>

namespace ambrel {
class ApplicationDomain;
}

namespace manager {

class LanguageMgr {
public:
    static constexpr const char* kClassName = "manager.LanguageMgr";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static bool hasSetup();
    // Takes any object whose `languages` is the id-to-text table; the table
    // itself is kept, not a copy. A later call replaces it.
    static void setup(const ambrel::Value& analyzer);
    // The text of `id` ("" before setup or when missing) with "{n}" replaced
    // from left to right by args[n]; an index past the arguments, or too large
    // for a number, gives "{}". Without arguments the text is returned as it is.
    static std::string GetTranslation(const std::string& id, const std::vector<ambrel::Value>& args = {});

    static void reset(); // a fresh code domain in tests
};

// The placeholder rule alone, on a text.
std::string fillPlaceholders(const std::string& text, const std::vector<ambrel::Value>& args);

} // namespace manager
