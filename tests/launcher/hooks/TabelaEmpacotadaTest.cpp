// The module patch table the build packages, end to end: the demo module
// "7.png" as the server sends it draws a blue square; patched by the table,
// its swapped-in signed block draws a gold one. Other modules load as they
// came.
#include "launcher/ModuloMapaAndroid.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/Paths.h"
#include "platform/loader/Loader.h"

#include "support/LauncherTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace ambrel;
using launcher::ModuloMapaAndroid;

namespace {

struct TabelaEmpacotada : testsupport::LauncherTest {
    TabelaEmpacotada() { Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app"); }
    ~TabelaEmpacotada() override { ModuloMapaAndroid::redefine(); }

    static ByteArrayRef modulo() {
        auto bytes = readFile(std::string(AMBREL_OUT_DIR) + "/modulos/7.swf");
        EXPECT_TRUE(bytes) << "the build writes the demo module";
        return std::make_shared<ByteArray>(bytes.value_or(util::Bytes{}));
    }

    // The colour the module's object draws in the middle of its square.
    static std::uint32_t corDoSelo(const ByteArrayRef& bytes) {
        auto loader = std::make_shared<Loader>();
        auto contexto = std::make_shared<LoaderContext>();
        contexto->applicationDomain = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
        contexto->allowCodeImport = true;
        std::string fim;
        loader->contentLoaderInfo()->addEventListener(Event::COMPLETE, listener([&](Event&) { fim = "complete"; }));
        loader->contentLoaderInfo()->addEventListener(
            IOErrorEvent::IO_ERROR, listener<IOErrorEvent>([&](IOErrorEvent& e) { fim = "ioError: " + e.text; }));
        loader->loadBytes(bytes, contexto);
        for (int i = 0; i < 10 && fim.empty(); ++i) Runtime::instance().runFrame();
        EXPECT_EQ(fim, "complete");
        auto classe = contexto->applicationDomain->findDefinition("demo.Selo");
        if (!classe) return 0;
        auto selo = std::dynamic_pointer_cast<DisplayObject>(classe->construct());
        if (!selo) return 0;
        BitmapData tela(40, 40, false, 0);
        tela.draw(*selo);
        loader->unloadAndStop();
        return tela.getPixel(20, 20);
    }
};

} // namespace

TEST_F(TabelaEmpacotada, TheDemoModuleIsPatchedToDrawWhatThisPlatformWants) {
    ModuloMapaAndroid::inicia();
    ASSERT_TRUE(ModuloMapaAndroid::ligado());
    auto original = modulo();
    EXPECT_EQ(corDoSelo(original), 0x3366ccu);

    auto remendado = ModuloMapaAndroid::aplicar("http://127.0.0.1:8080/res/7.png?rnd=0123", "", original);
    ASSERT_NE(remendado.get(), original.get());
    EXPECT_EQ(remendado->bytes[0], 'F') << "a patched module is rebuilt uncompressed";
    EXPECT_EQ(corDoSelo(remendado), 0xe0a020u) << "the signed replacement block runs";

    // The same bytes under another module's name are not touched.
    EXPECT_EQ(ModuloMapaAndroid::aplicar("http://127.0.0.1:8080/res/8.png", "", original).get(), original.get());
}
