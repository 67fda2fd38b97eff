#pragma once
// One placement candidate of a tip: the direction and the shifts that bring
// the tip onto the stage (ShowTipManager::kCannotFit on an axis where none does).
#include "platform/core/ClassDef.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <memory>

namespace com::quillsen::ui::vo {

class DirectionPos : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.vo.DirectionPos";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    DirectionPos() = default;
    DirectionPos(std::int32_t offsetX, std::int32_t offsetY, std::int32_t direction)
        : offsetX(offsetX), offsetY(offsetY), direction(direction) {}

    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t direction = 0;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

using DirectionPosRef = std::shared_ptr<DirectionPos>;

} // namespace com::quillsen::ui::vo
