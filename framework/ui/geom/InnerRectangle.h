#pragma once
// A child's rectangle inside its owner: four parameters and a lock code
// (LockDirectionTypes) that say which of them are margins, sizes or shifts.
// Style sheets write it as the comma list "p1,p2,p3,p4[,lock]"; owners build
// it from those items (fromArguments), as its registered constructor does. A
// plain value: it computes from the sizes it is given and holds nothing else.
#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/geom/Geom.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace com::quillsen::geom {

class InnerRectangle : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.geom.InnerRectangle";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    InnerRectangle(std::int32_t para1, std::int32_t para2, std::int32_t para3, std::int32_t para4,
                   std::int32_t lockDirection = 0)
        : para1(para1), para2(para2), para3(para3), para4(para4), lockDirection(lockDirection) {}

    // From four or five items of a comma list (LayoutArguments' rules);
    // raises ArgumentError for any other count.
    static std::shared_ptr<InnerRectangle> fromArguments(const std::vector<ambrel::Value>& items);

    std::int32_t para1, para2, para3, para4;
    std::int32_t lockDirection;

    // The rectangle for an owner of that outer size; nothing is clamped, and
    // an undeclared code (6, 7, 8, ...) gives the empty rectangle at (0, 0).
    ambrel::Rectangle getInnerRect(std::int32_t outerWidth, std::int32_t outerHeight) const;
    bool equals(const InnerRectangle* other) const;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

using InnerRectangleRef = std::shared_ptr<InnerRectangle>;

} // namespace com::quillsen::geom
