/*
 * Computes a child's rectangle from its owner's size and a rule of four parameters and a lock
 * code, and registers that rule as a class. getInnerRect holds the whole calculation, one case per
 * lock code, each answering x, y, width and height. fromArguments is also the registered
 * constructor, so both ways in share its count check and number conversion. The registered equals
 * goes through equalsValue, which accepts objects of other classes too, while the typed equals
 * takes only an InnerRectangle.
 */
#include "framework/ui/geom/InnerRectangle.h"

#include "framework/ui/geom/LayoutArguments.h"
#include "framework/ui/geom/LockDirectionTypes.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/geom/GeomObjects.h"

#include <cmath>

namespace com::quillsen::geom {

using namespace ambrel;

Rectangle InnerRectangle::getInnerRect(std::int32_t outerWidth, std::int32_t outerHeight) const {
    // In real numbers: sums of 32-bit parameters may pass the int range, and
    // a centred rectangle may sit on a half pixel.
    const double W = outerWidth, H = outerHeight;
    const double p1 = para1, p2 = para2, p3 = para3, p4 = para4;
    using L = LockDirectionTypes;
    switch (lockDirection) {
    // Four margins, left, right, top, bottom: 10, 20, 5, 15 in a 200 by 100 owner give x 10, y 5,
    // width 170, height 80.
    case L::UNLOCK: return {p1, p3, W - p1 - p2, H - p3 - p4};
    case L::LOCK_T: return {p1, p3, W - p1 - p2, p4};
    case L::LOCK_L: return {p1, p3, p2, H - p3 - p4};
    // Here p1 is the width and p2 the right margin: 30 and 10 in an owner 200 wide give x 160, so
    // the child ends at 190.
    case L::LOCK_R: return {W - p1 - p2, p3, p1, H - p3 - p4};
    case L::LOCK_B: return {p1, H - p3 - p4, W - p1 - p2, p3};
    // p3 and p4 are totals cut from the size, not far margins: with p1 4 and p3 10 the right gap
    // is 6.
    case L::LOCK_TL: return {p1, p2, W - p3, H - p4};
    // Centred across, then shifted by p4: width 50 and shift 3 in an owner 101 wide give x 28.5.
    case L::NO_SCALE_T: return {(W - p1) / 2 + p4, p3, p1, p2};
    case L::NO_SCALE_B: return {(W - p1) / 2 + p3, H - p4 - p2, p1, p2};
    case L::NO_SCALE_L: return {p1, (H - p4) / 2 + p2, p3, p4};
    case L::NO_SCALE_R: return {W - p2 - p3, (H - p4) / 2 + p1, p3, p4};
    case L::NO_SCALE_TL: return {p1, p3, p2, p4};
    case L::NO_SCALE_TR: return {W - p1 - p2, p3, p1, p4};
    case L::NO_SCALE_BL: return {p1, H - p4 - p3, p2, p3};
    case L::NO_SCALE_BR: return {W - p1 - p2, H - p4 - p3, p1, p3};
    // Width and height are p2 and p4 here, with p1 and p3 as the shifts from the centre.
    case L::NO_SCALE_C: return {(W - p2) / 2 + p1, (H - p4) / 2 + p3, p2, p4};
    case L::LOCK_OUTER_DOWN: return {p1, p2, W - p3, std::fabs(p4)};
    // Margins turned outward, so the child surrounds its owner: 5, 5, 2, 2 around 100 by 40 give
    // -5, -2, 110, 44.
    case L::UNLOCK_OUTSIDE: return {-p1, -p3, W + p1 + p2, H + p3 + p4};
    default: return {};
    }
}

bool InnerRectangle::equals(const InnerRectangle* other) const {
    return other && other->para1 == para1 && other->para2 == para2 && other->para3 == para3 && other->para4 == para4 &&
           other->lockDirection == lockDirection;
}

namespace {
// A rule of another module is compared by its declared fields.
bool equalsValue(const InnerRectangle& self, const Value& other) {
    if (auto same = other.as<InnerRectangle>()) return self.equals(same.get());
    auto o = other.toObject();
    // Without a lockDirection member the object counts as unequal before its other fields are
    // read.
    if (!o || !hasMember(o, "lockDirection")) return false;
    return getMember(o, "para1").toInt32() == self.para1 && getMember(o, "para2").toInt32() == self.para2 &&
           getMember(o, "para3").toInt32() == self.para3 && getMember(o, "para4").toInt32() == self.para4 &&
           getMember(o, "lockDirection").toInt32() == self.lockDirection;
}
} // namespace

std::shared_ptr<InnerRectangle> InnerRectangle::fromArguments(const std::vector<Value>& a) {
    requireArgumentCount(kClassName, a, 4, 5);
    return std::make_shared<InnerRectangle>(layoutNumber(a[0]), layoutNumber(a[1]), layoutNumber(a[2]),
                                            layoutNumber(a[3]),
                                            a.size() > 4 ? layoutNumber(a[4]) : LockDirectionTypes::UNLOCK);
}

ClassRef InnerRectangle::declareClass(ApplicationDomain& domain) {
    using R = InnerRectangle;
    return ClassBuilder<R>(kClassName)
        .factory([](const Args& a) { return fromArguments(a); }, 5)
        .variable("para1", &R::para1)
        .variable("para2", &R::para2)
        .variable("para3", &R::para3)
        .variable("para4", &R::para4)
        .variable("lockDirection", &R::lockDirection)
        .method("getInnerRect", &R::getInnerRect)
        .methodRaw("equals", [](R& r, const Args& a) { return Value(equalsValue(r, argAt(a, 0))); })
        .registerIn(domain);
}

} // namespace com::quillsen::geom
