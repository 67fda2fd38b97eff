#pragma once
// One demo world for a whole suite: the development server starts before the
// suite's first test and stops after its last, so that its tests share one
// built world instead of building one each.
#include "support/DevServer.h"

#include <memory>

namespace shelltest {

template <class Fixture> class DemoWorldSuite : public Fixture {
public:
    static void SetUpTestSuite() { demoWorld = std::make_unique<ambrel::testing::DevServer>(); }
    static void TearDownTestSuite() { demoWorld.reset(); }

protected:
    static inline std::unique_ptr<ambrel::testing::DevServer> demoWorld;
};

} // namespace shelltest
