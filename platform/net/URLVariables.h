#pragma once
// Name/value pairs in the form encoding of queries and form bodies. Order is
// kept, so a request built from them is the same every time; a name may occur
// more than once.
#include "platform/core/Object.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ambrel {

class URLVariables : public Object {
public:
    URLVariables() = default;
    // Same as decode(source).
    explicit URLVariables(const std::string& source);

    // Replaces the value of the first pair with this name (and drops the
    // others), or appends a pair.
    void set(const std::string& name, const std::string& value);
    // Appends a pair even when the name is already there.
    void add(const std::string& name, const std::string& value);
    std::optional<std::string> get(const std::string& name) const;
    void remove(const std::string& name);
    const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

    // Adds the pairs of "a=1&b=x%20y" ("+" reads as a space). Throws
    // ArgumentError (#2101) for a part without "="; nothing is added then.
    void decode(const std::string& source);
    // "a=1&b=x%20y": everything but letters, digits and "-._~" is
    // percent-encoded, "+" and space included.
    std::string toString() const;

    static std::string encodeComponent(const std::string& text);
    static std::string decodeComponent(const std::string& text);

protected:
    std::string nativeClassName() const override { return "flash.net::URLVariables"; }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

using URLVariablesRef = std::shared_ptr<URLVariables>;

} // namespace ambrel
