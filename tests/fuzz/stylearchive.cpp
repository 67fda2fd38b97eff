// The style archive of a language ("xml.png"): the optional md5-tagged
// header, the ZIP and each entry as a style sheet for the component factory.
// When the input starts with the header, its md5 is the listed one.
#include "FuzzUi.h"

#include "platform/util/Errors.h"
#include "shell/NormalLuncher.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::uiClasses();
    fuzz::freshFactory();
    std::string listed;
    if (size >= 37 && std::string_view(reinterpret_cast<const char*>(data), 5) == "wave9")
        listed.assign(reinterpret_cast<const char*>(data) + 5, 32);
    try {
        (void)shell::NormalLuncher::setupStyleArchive(ambrel::util::Bytes(data, data + size), listed);
    } catch (const std::runtime_error&) {
        // A missing, short, broken or empty archive: the shell reports it.
    }
    fuzz::freshFactory();
    return 0;
}
