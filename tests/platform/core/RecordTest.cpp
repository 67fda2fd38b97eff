// Open records keep their keys in order of insertion and find them by hash
// once they hold more than a few: a record of any size answers as a plain
// list of entries would.
#include "platform/core/Record.h"

#include "platform/util/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ambrel;

namespace {

// The same operations on a plain list of entries, the record's meaning.
struct Model {
    std::vector<std::pair<std::string, int>> entries;
    int* find(const std::string& k) {
        for (auto& e : entries)
            if (e.first == k) return &e.second;
        return nullptr;
    }
    void set(const std::string& k, int v) {
        if (int* at = find(k)) *at = v;
        else entries.emplace_back(k, v);
    }
    bool remove(const std::string& k) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->first == k) {
                entries.erase(it);
                return true;
            }
        return false;
    }
};

void expectSame(const Record& r, Model& m, const std::string& when) {
    ASSERT_EQ(r.size(), m.entries.size()) << when;
    for (std::size_t i = 0; i < m.entries.size(); ++i) {
        ASSERT_EQ(r.entries()[i].first, m.entries[i].first) << when << ": order at " << i;
        ASSERT_EQ(r.get(m.entries[i].first).toInt32(), m.entries[i].second) << when;
    }
}

TEST(Record, AnyMixOfWritesRemovalsReservesAndClearsAnswersAsAPlainListOfEntries) {
    util::Random random(99);
    Record r;
    Model m;
    auto key = [&](int range) { return "k" + std::to_string(static_cast<int>(random.random() * range)); };
    // Small and large key ranges: the record crosses its index threshold both
    // ways many times.
    for (int round = 0; round < 40; ++round) {
        const int range = round % 2 ? 12 : 3000;
        for (int i = 0; i < 400; ++i) {
            const double op = random.random();
            const std::string k = key(range);
            if (op < 0.005) {
                r.reserve(static_cast<std::size_t>(random.random() * 5000)); // changes no answer
            } else if (op < 0.6) {
                r.set(k, Value(i));
                m.set(k, i);
            } else if (op < 0.9) {
                EXPECT_EQ(r.remove(k), m.remove(k)) << k;
            } else {
                EXPECT_EQ(r.has(k), m.find(k) != nullptr) << k;
                EXPECT_EQ(r.get(k).isUndefined(), m.find(k) == nullptr) << k;
            }
        }
        expectSame(r, m, "round " + std::to_string(round));
        if (round % 10 == 9) {
            r.clear();
            m.entries.clear();
            EXPECT_FALSE(r.has("k1"));
        }
    }
}

TEST(Record, ALargeRecordKeepsAReplacedKeyInItsPlace) {
    Record r;
    r.reserve(20);
    for (int i = 0; i < 50000; ++i) r.set("id." + std::to_string(i), Value(i));
    r.set("id.7", Value("again"));
    EXPECT_EQ(r.size(), 50000u);
    EXPECT_EQ(r.entries()[7].first, "id.7");
    EXPECT_EQ(r.get("id.7").toString(), "again");
    EXPECT_EQ(r.get("id.49999").toInt32(), 49999);
    EXPECT_TRUE(r.get("id.50000").isUndefined());
    EXPECT_TRUE(r.remove("id.0"));
    EXPECT_EQ(r.entries()[0].first, "id.1");
    EXPECT_EQ(r.get("id.49999").toInt32(), 49999) << "found after the entries moved up";
    EXPECT_FALSE(r.has("id.0"));
    EXPECT_EQ(
        getMember(std::make_shared<Record>(std::initializer_list<std::pair<std::string, Value>>{{"", Value(1)}}), "")
            .toInt32(),
        1);
}

} // namespace
