#pragma once
// A child's position from its own and its owner's size: two parameters and a
// lock code (LockDirectionTypes). Style sheets write it as "x,y,lock"; owners
// build it from those three items (fromArguments), as its registered
// constructor does. A plain value.
#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/geom/Geom.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace com::quillsen::geom {

class OuterRectPos : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.geom.OuterRectPos";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    OuterRectPos(std::int32_t posX, std::int32_t posY, std::int32_t lockDirection)
        : posX_(posX), posY_(posY), lockDirection_(lockDirection) {}

    // From three items of a comma list (LayoutArguments' rules); raises
    // ArgumentError for any other count.
    static std::shared_ptr<OuterRectPos> fromArguments(const std::vector<ambrel::Value>& items);

    // LOCK_T centres across (a half pixel stays), LOCK_TL places at the
    // parameters; every other code gives (0, 0). Heights take no part.
    ambrel::Point getPos(std::int32_t childWidth, std::int32_t childHeight, std::int32_t outerWidth,
                         std::int32_t outerHeight) const;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    std::int32_t posX_, posY_;
    std::int32_t lockDirection_;
};

using OuterRectPosRef = std::shared_ptr<OuterRectPos>;

} // namespace com::quillsen::geom
