/*
 * Builds a chain of containers far deeper than a call stack could unwind one destructor per level,
 * then frees it in one step.
 */
#include "platform/core/Record.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(Record, AValueNestedHundredsOfThousandsDeepIsFreedWithoutRecursionAndSharedPartsStay) {
    auto kept = std::make_shared<Array>();
    kept->push(Value("kept"));
    auto bottom = std::make_shared<Record>();
    bottom->set("kept", Value(kept));
    // Records and arrays in turn, each holding the one below.
    Value v(bottom);
    // Even steps wrap the chain in an array and odd ones in a record.
    for (int i = 0; i < 300000; ++i) {
        if (i % 2) {
            auto r = std::make_shared<Record>();
            r->set("next", v);
            v = Value(r);
        } else {
            auto a = std::make_shared<Array>();
            a->push(v);
            v = Value(a);
        }
    }
    // Leaves the chain as the only owner of bottom, and so of its reference to kept.
    bottom.reset();
    v = Value(); // the whole chain goes here
    EXPECT_EQ(kept.use_count(), 1) << "the chain let go of what it shared";
    ASSERT_EQ(kept->length(), 1u) << "what another holder keeps is not emptied";
    EXPECT_EQ(kept->at(0).toString(), "kept");
}
