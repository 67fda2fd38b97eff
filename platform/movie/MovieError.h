#pragma once
// Why a movie could not be read, packed or trusted. Raised at the edge where
// outside bytes come in; the loader turns it into its load error.
#include <stdexcept>
#include <string>

namespace ambrel {

class MovieError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Code that is unsigned, badly signed or signed by a key nobody trusts.
class CodeSignatureError : public MovieError {
public:
    using MovieError::MovieError;
};

} // namespace ambrel
