/*
 * Remembers the frameworks' domain without keeping it alive.
 */
#include "framework/core/FrameworkDomain.h"

namespace com::quillsen::utils {

namespace {
std::weak_ptr<ambrel::ApplicationDomain>& slot() {
    static std::weak_ptr<ambrel::ApplicationDomain> s;
    return s;
}
} // namespace

void setFrameworkDomain(ambrel::ApplicationDomain& domain) {
    // The slot holds a weak reference, so once the domain is gone frameworkDomain falls back to
    // the current one.
    slot() = std::static_pointer_cast<ambrel::ApplicationDomain>(domain.shared_from_this());
}

ambrel::DomainRef frameworkDomain() {
    if (auto d = slot().lock()) return d;
    return ambrel::ApplicationDomain::current();
}

} // namespace com::quillsen::utils
