// The md5 tables' container: every answer against a plain map driven by the
// same random writes (growth, values set shorter, longer and empty, clear
// and reuse, copies), the order of first insertion, and values read from the
// table written back into it.
#include "framework/core/Md5Table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using com::quillsen::ui::Md5Table;

// The table's whole content, in its order.
std::vector<std::pair<std::string, std::string>> contentOf(const Md5Table& t) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [k, v] : t) out.emplace_back(std::string(k), std::string(v));
    return out;
}

// A model: the values by key and the keys in the order they were first set.
struct Model {
    std::map<std::string, std::string> values;
    std::vector<std::string> order;
    void set(const std::string& k, const std::string& v) {
        if (values.emplace(k, v).second) order.push_back(k);
        else values[k] = v;
    }
    std::vector<std::pair<std::string, std::string>> content() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& k : order) out.emplace_back(k, values.at(k));
        return out;
    }
};

void expectSame(const Md5Table& t, const Model& m, const std::vector<std::string>& probes) {
    ASSERT_EQ(t.size(), m.values.size());
    EXPECT_EQ(t.empty(), m.values.empty());
    EXPECT_EQ(contentOf(t), m.content());
    for (auto& k : probes) {
        auto it = m.values.find(k);
        auto found = t.find(k);
        if (it == m.values.end()) {
            EXPECT_EQ(found, t.end()) << k;
            EXPECT_EQ(t.count(k), 0u);
            EXPECT_THROW((void)t.at(k), std::out_of_range);
        } else {
            ASSERT_NE(found, t.end()) << k;
            EXPECT_EQ(found->first, k);
            EXPECT_EQ(found->second, it->second);
            EXPECT_EQ(t.at(k), it->second);
            EXPECT_EQ(t.count(k), 1u);
        }
    }
}

TEST(Md5TableTest, AnswersAsAMapThroughRandomWrites) {
    std::mt19937 rng(20270105);
    // Keys that share long heads and differ late, in case and by one byte,
    // the empty key and keys with NUL bytes inside.
    std::vector<std::string> keys = {"", std::string("a\0b", 3), std::string("a\0c", 3), "A", "a"};
    for (int i = 0; i < 3000; ++i)
        keys.push_back("http://127.0.0.1/res/img/p" + std::to_string(i % 37) + "/f" + std::to_string(i) + ".png");
    auto value = [&] {
        std::string v(std::uniform_int_distribution<int>(0, 70)(rng), 'x');
        for (char& c : v) c = static_cast<char>('0' + rng() % 40);
        return v;
    };
    Md5Table t;
    Model m;
    for (int round = 0; round < 3; ++round) {
        for (int step = 0; step < 6000; ++step) {
            const std::string& k = keys[rng() % keys.size()];
            const std::string v = value();
            switch (rng() % 3) {
            case 0: t.set(k, v); break;
            case 1: t[k] = v; break;
            default: t.set(k, v, Md5Table::hash(k)); break;
            }
            m.set(k, v);
        }
        expectSame(t, m, keys);
        const Md5Table copy = t;
        expectSame(copy, m, keys);
        Md5Table assigned;
        assigned.set("left over", "1");
        assigned = copy;
        expectSame(assigned, m, keys);
        // A cleared table answers nothing and fills again from its kept
        // storage; a copy keeps its own.
        const Model before = m;
        t.clear();
        m = Model{};
        expectSame(t, m, keys);
        expectSame(copy, before, keys);
    }
}

TEST(Md5TableTest, AMovedFromTableIsEmptyAndFillsOnItsOwn) {
    Md5Table a;
    a.set("k", "0123456789abcdef0123456789abcdef");
    Md5Table b(std::move(a));
    a.set("other", std::string(100, 'x')); // NOLINT(bugprone-use-after-move): a moved-from table is usable
    Md5Table c;
    c = std::move(b);
    b.set("third", std::string(100, 'y')); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(contentOf(c), (std::vector<std::pair<std::string, std::string>>{{"k", "0123456789abcdef0123456789abcdef"}}));
    EXPECT_EQ(contentOf(a), (std::vector<std::pair<std::string, std::string>>{{"other", std::string(100, 'x')}}));
    EXPECT_EQ(contentOf(b), (std::vector<std::pair<std::string, std::string>>{{"third", std::string(100, 'y')}}));
}

TEST(Md5TableTest, AMissingKeyMadeByIndexingHoldsAnEmptyValue) {
    Md5Table t;
    EXPECT_EQ(std::string_view(t["k"]), "");
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t.at("k"), "");
}

TEST(Md5TableTest, AValueReadFromTheTableIsWrittenBackWhole) {
    Md5Table t;
    t.set("a", "0123456789abcdef0123456789abcdef");
    t.set("b", "short");
    // Through every growth of the table's slots and pool.
    for (int i = 0; i < 2000; ++i) {
        t["k" + std::to_string(i)] = t.at("a");
        t.set("s" + std::to_string(i), t.at("a")); // a new key set from a view of the table
        t["a"] = t.at("a").substr(1); // shorter, over its own bytes
        t["a"] = std::string(t.at("a")) + "z";
    }
    t["b"] = t["a"];
    std::string a = "0123456789abcdef0123456789abcdef";
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(t.at("k" + std::to_string(i)), a);
        EXPECT_EQ(t.at("s" + std::to_string(i)), a);
        a = a.substr(1) + "z";
    }
    EXPECT_EQ(t.at("a"), a);
    EXPECT_EQ(t.at("b"), a);
    EXPECT_EQ(t.size(), 4002u);
}

TEST(Md5TableTest, ReserveBoundsTheCount) {
    Md5Table t;
    t.reserve(1000, 1 << 16);
    t.set("a", "1");
    EXPECT_EQ(t.at("a"), "1");
    EXPECT_THROW(t.reserve(std::size_t{1} << 40), std::length_error);
    EXPECT_EQ(t.at("a"), "1");
}

} // namespace
