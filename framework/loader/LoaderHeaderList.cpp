/*
 * Keeps one shared record in a function-local static, made on first use, and offers it natively
 * and by name.
 */
#include "framework/loader/LoaderHeaderList.h"

namespace com::quillsen::loader {

using namespace ambrel;

namespace {
RecordRef& table() {
    static RecordRef t = std::make_shared<Record>();
    return t;
}
} // namespace

const RecordRef& LoaderHeaderList::avatarShowNamePos() { return table(); }

// Swaps in a new record; a RecordRef copied earlier still holds the old entries.
void LoaderHeaderList::resetForTests() { table() = std::make_shared<Record>(); }

ClassRef LoaderHeaderList::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Object>(kClassName)
        .staticProperty("avatarShowNamePos", &LoaderHeaderList::avatarShowNamePos)
        .registerIn(domain);
}

} // namespace com::quillsen::loader
