#pragma once
// Overlay movies placed at the target, on top of the target's parent. The
// movies come from the data list: display objects handed in (they stay
// their owner's) and style names the factory builds (this effect's own,
// disposed with it); points and rectangles give their offsets in order.
#include "framework/effect/BaseEffect.h"
#include "platform/geom/Geom.h"

#include <vector>

namespace com::quillsen::effect {

class AddMovieEffect : public BaseEffect {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.AddMovieEffect";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    explicit AddMovieEffect(int id) : BaseEffect(id) {}
    ~AddMovieEffect() override;

    void init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) override;
    void play() override;
    void stop() override;
    void dispose() override;

    const std::vector<ambrel::DisplayObjectRef>& movie() const { return movies_; }
    const std::vector<ambrel::Point>& offsets() const { return offsets_; }
    // The movies as a list, for code reaching the effect by name.
    ambrel::Value movieList() const;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    // Raises for a style whose object is not a display object; what this
    // call built is disposed first.
    void creatMovie(const std::vector<ambrel::Value>& data);
    void disposeBuilt();

    std::vector<ambrel::DisplayObjectRef> movies_;
    std::vector<ambrel::DisplayObjectRef> built_;
    std::vector<ambrel::Point> offsets_;
};

} // namespace com::quillsen::effect
