// The query escaping is the platform's own (the HTTP module is not needed to
// build a query), and it must stay byte for byte what libcurl's escaping
// gave: servers and stored addresses compare the texts.
#include "platform/net/URLVariables.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace ambrel;

namespace {

std::string curlEscape(const std::string& text) {
    char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out(e);
    curl_free(e);
    return out;
}

std::string curlUnescapeQuery(std::string text) {
    for (auto& c : text)
        if (c == '+') c = ' ';
    int length = 0;
    char* raw = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    std::string out(raw, static_cast<std::size_t>(length));
    curl_free(raw);
    return out;
}

// Every byte alone, every "%" pair of characters that matter, and random
// texts drawn mostly from the characters escaping is about.
std::vector<std::string> samples() {
    std::vector<std::string> out;
    for (int b = 0; b < 256; ++b) out.emplace_back(1, static_cast<char>(b));
    const std::string near = "0123456789abcdefABCDEFgGzZ%+ -._~\x7f\x80\xff";
    for (char a : near)
        for (char b : near) out.push_back(std::string("%") + a + b);
    out.push_back("%");
    out.push_back("%4");
    out.push_back("a%");
    std::mt19937 random(19);
    for (int i = 0; i < 2000; ++i) {
        std::string s;
        int n = static_cast<int>(random() % 24);
        for (int k = 0; k < n; ++k)
            s += random() % 3 ? near[random() % near.size()] : static_cast<char>(random() % 256);
        out.push_back(s);
    }
    return out;
}

TEST(Escaping, EncodingAndDecodingGiveLibcurlsBytes) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (const auto& s : samples()) {
        EXPECT_EQ(URLVariables::encodeComponent(s), curlEscape(s)) << testing::PrintToString(s);
        EXPECT_EQ(URLVariables::decodeComponent(s), curlUnescapeQuery(s)) << testing::PrintToString(s);
    }
}

} // namespace
