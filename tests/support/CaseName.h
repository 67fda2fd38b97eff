#pragma once
// Names for the cases of parameterised tests. Without them GoogleTest names a
// case by its index and prints its value byte by byte (pointers included), so
// a test's name differs in every build and tells nothing; with them a failing
// case names itself in the test list.
#include <cctype>
#include <string>
#include <string_view>

namespace ambrel::testsupport {

// The letters and digits of a description, each run of anything else as one
// "_" (the only other character a test name may hold); "empty" for none.
inline std::string caseName(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? std::string("empty") : out;
}

} // namespace ambrel::testsupport
