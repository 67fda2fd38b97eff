#pragma once
// What the content loaders' tests share: a shell domain with the frameworks
// registered, small movies built in the test, and a recorder of the one
// "complete" each loader sends.
#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/LoaderEventII.h"
#include "framework/loader/LoaderHeaderList.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/UiConfigAnalyzer.h"
#include "platform/core/Runtime.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"

#include "support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ambrel::testsupport {

namespace data = com::quillsen::loader::data;
using com::quillsen::loader::data::LoaderInfoRef;
using com::quillsen::loaderii::LoaderEventII;

// A movie whose only symbol, an empty clip, is bound to className: loading
// it defines that class in the load's domain. padding bytes of an unknown
// tag (kept and ignored) make it long enough to scramble.
inline util::Bytes movieDefining(const std::string& className, std::size_t padding = 300,
                                 const std::vector<CodeBlock>& code = {}) {
    MovieContents c;
    ClipSymbol clip;
    clip.id = 1;
    clip.frames.resize(1);
    c.clips.push_back(clip);
    c.symbolClasses[1] = className;
    c.code = code;
    Movie m;
    m.tags = c.toTags();
    util::Bytes pad(padding);
    std::uint32_t x = 2463534242u;
    for (auto& b : pad) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    if (padding) m.tags.push_back(Tag{999, pad, false});
    return m.serialize();
}

// What one content loader answered.
struct Answer {
    int count = 0;
    LoaderInfoRef info;
    Value data;
};

inline std::shared_ptr<Answer> record(const DispatcherRef& loader) {
    auto a = std::make_shared<Answer>();
    loader->addEventListener(LoaderEventII::COMPLETE, listener<LoaderEventII>([a](LoaderEventII& e) {
                                 ++a->count;
                                 a->info = e.info();
                                 a->data = e.data();
                             }));
    return a;
}

inline LoaderInfoRef request(const std::string& url, int type) {
    auto info = std::make_shared<data::LoaderInfo>();
    info->url = url;
    info->type = type;
    return info;
}

// A fresh shell: its code domain below the launcher's, the frameworks
// registered there and the module load context pointing at it.
class ContentLoaderTest : public FrameworkTest {
protected:
    ContentLoaderTest() : FrameworkTest(FrameworkHome::Child) {}

    void SetUp() override {
        auto ctx = std::make_shared<LoaderContext>(false, shellDomain);
        ctx->allowCodeImport = true;
        com::quillsen::loader::DisplayLoader::setContext(ctx);
    }

    // Frames until every answer is in (loads finish in a later frame).
    void settle(int frames = 4) {
        for (int i = 0; i < frames; ++i) Runtime::instance().runFrame();
    }

    const DomainRef launcherDomain = ApplicationDomain::current();
    const DomainRef shellDomain = domain;
};

} // namespace ambrel::testsupport
