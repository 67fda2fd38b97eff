#pragma once
// Errors raised by the platform utilities. They are plain C++ exceptions; the
// object model maps them to the runtime's error kinds where script code sees them.
#include <stdexcept>
#include <string>

namespace ambrel::util {

struct XmlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct RegexError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct EofError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ZlibError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ZipError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct CryptoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace ambrel::util
