#pragma once

#include <stdexcept>

namespace ambrel::devserver {

// A world description or a built world folder that cannot be used; the message
// names the offending entry.
class WorldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ambrel::devserver
