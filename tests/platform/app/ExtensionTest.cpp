/*
 * Drives a native extension through the registry and its context. A factory registered under an id
 * makes the extension, the context forwards call to it, and what it sends as status reaches
 * listeners as a StatusEvent when a later frame runs. The fixture's disposed counter is shared by
 * pointer with the extensions it makes, so it can still be read once a context has ended.
 */
#include "platform/app/ExtensionContext.h"
#include "platform/app/ExtensionRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace {

// A small extension that answers "soma" and reports progress as status.
class Calculadora : public NativeExtension {
public:
    explicit Calculadora(int* disposed) : disposed_(disposed) {}
    Value call(const std::string& name, const Args& args) override {
        if (name == "soma") {
            sendStatus("estado", "somando");
            return Value(args.at(0).toNumber() + args.at(1).toNumber());
        }
        if (name == "reiniciar") return Value(true);
        throw ArgumentError("The extension context does not have a method with the name " + name + ".", 3500);
    }
    // Counts instead of setting a flag, so a second dispose reaching the extension would show as
    // 2.
    void dispose() override { ++*disposed_; }

private:
    int* disposed_;
};

struct ExtensionTest : testsupport::PlatformTest {
    int disposed = 0;
    void SetUp() override {
        ExtensionRegistry::add("br.tavenmoor.calc",
                               [this](const std::string& type) -> std::shared_ptr<NativeExtension> {
                                   // A null from the factory makes createExtensionContext return
                                   // null: "outro" ends here, while "" and "aparelho" get an
                                   // extension.
                                   if (type != "" && type != "aparelho") return nullptr;
                                   return std::make_shared<Calculadora>(&disposed);
                               });
    }
};

} // namespace

TEST_F(ExtensionTest, AnAbsentExtensionOrContextTypeGivesNull) {
    EXPECT_EQ(ExtensionContext::createExtensionContext("br.tavenmoor.nada", ""), nullptr);
    EXPECT_EQ(ExtensionContext::createExtensionContext("br.tavenmoor.calc", "outro"), nullptr);
    EXPECT_NE(ExtensionContext::createExtensionContext("br.tavenmoor.calc", "aparelho"), nullptr);
}

TEST_F(ExtensionTest, CallsAnswerSynchronouslyAndStatusArrivesInALaterFrame) {
    auto ctx = ExtensionContext::createExtensionContext("br.tavenmoor.calc", "");
    ASSERT_TRUE(ctx);
    std::vector<std::pair<std::string, std::string>> statuses;
    ctx->addEventListener(StatusEvent::STATUS,
                          listener<StatusEvent>([&](StatusEvent& e) { statuses.emplace_back(e.code, e.level); }));

    EXPECT_EQ(ctx->call("soma", 2, 3.5).toNumber(), 5.5);
    EXPECT_TRUE(ctx->call("reiniciar").strictEquals(Value(true)));
    EXPECT_TRUE(statuses.empty()) << "status is never delivered inside the call";
    EXPECT_THROW(ctx->call("inexistente"), ArgumentError);
    Runtime::instance().runFrame();
    EXPECT_EQ(statuses, (std::vector<std::pair<std::string, std::string>>{{"estado", "somando"}}));

    // Leaves a status pending on purpose: dispose comes before the next frame, which must then
    // drop it, so the list stays at one entry.
    ctx->call("soma", 1, 1);
    ctx->dispose();
    EXPECT_EQ(disposed, 1);
    Runtime::instance().runFrame();
    EXPECT_EQ(statuses.size(), 1u) << "no status after dispose";
    EXPECT_THROW(ctx->call("soma", 1, 1), ScriptError);
    // Disposing again is allowed, but isn't passed on to the extension.
    ctx->dispose();
    EXPECT_EQ(disposed, 1);
}

TEST_F(ExtensionTest, AContextDiesWithTheCodeThatOpenedIt) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    std::shared_ptr<ExtensionContext> ctx;
    {
        // The context is tied to the execution context current at its creation. The scope has
        // closed by the time movie stops, and ctx still holds a reference, so the disposal comes
        // from stop() alone.
        ExecutionContext::Scope scope(movie);
        ctx = ExtensionContext::createExtensionContext("br.tavenmoor.calc", "");
    }
    ASSERT_TRUE(ctx);
    movie->stop();
    EXPECT_TRUE(ctx->disposed());
    EXPECT_EQ(disposed, 1);
}
