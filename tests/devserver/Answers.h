#pragma once
// Reading a client's answers without trusting them: a request that got no
// answer, a body that is not JSON or a key that is not there is a failed
// expectation that says what came instead, never a crash of the test program
// (a missing key of a const document is undefined behaviour in the JSON
// library, and an empty result has nothing to point at).

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <string>

namespace ambrel::devserver::test {

// Passes when an answer came, with this status.
inline ::testing::AssertionResult answered(const httplib::Result& res, int status) {
    if (!res) return ::testing::AssertionFailure() << "no answer: " << httplib::to_string(res.error());
    if (res->status != status) {
        return ::testing::AssertionFailure()
               << "status " << res->status << " instead of " << status << ", body: " << res->body.substr(0, 200);
    }
    return ::testing::AssertionSuccess();
}

// The answer's body as JSON; null, and a failed expectation, when there is
// no answer or the body is not JSON.
inline nlohmann::json jsonBody(const httplib::Result& res) {
    if (!res) {
        ADD_FAILURE() << "no answer: " << httplib::to_string(res.error());
        return nullptr;
    }
    auto doc = nlohmann::json::parse(res->body, nullptr, false);
    if (doc.is_discarded()) {
        ADD_FAILURE() << "not JSON: " << res->body.substr(0, 200);
        return nullptr;
    }
    return doc;
}

// The value at a path of a document ("headers/host"); null, and a failed
// expectation naming the path, when it is not there.
inline nlohmann::json field(const nlohmann::json& doc, const std::string& path) {
    const nlohmann::json::json_pointer pointer("/" + path);
    if (!doc.contains(pointer)) {
        ADD_FAILURE() << "no \"" << path << "\" in " << doc.dump().substr(0, 300);
        return nullptr;
    }
    return doc.at(pointer);
}

// The text at a path; empty, and a failed expectation, when it is missing or
// not a text.
inline std::string text(const nlohmann::json& doc, const std::string& path) {
    const auto value = field(doc, path);
    if (value.is_string()) return value.get<std::string>();
    if (!value.is_null()) ADD_FAILURE() << "\"" << path << "\" is not a text: " << value.dump();
    return {};
}

} // namespace ambrel::devserver::test
