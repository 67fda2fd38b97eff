/*
 * Finds classes by name in one shared domain and constructs instances of them. setUiSourceDomain
 * fills the slot that name lookups read, so it has to run before getDefinition or the by-name
 * CreatInstance, which otherwise throw. Constructing from a class already in hand needs no domain.
 * The script side goes through the same functions.
 */
#include "framework/utils/ClassUtils.h"

#include "platform/core/Record.h"

namespace com::quillsen::utils {

using ambrel::Args;
using ambrel::Value;

namespace {
// The slot lives inside a function, so it is built at first use and does not depend on the order
// in which other files' statics start. It is empty until a domain is set.
std::shared_ptr<ambrel::ApplicationDomain>& domainSlot() {
    static std::shared_ptr<ambrel::ApplicationDomain> domain;
    return domain;
}
} // namespace

// This is a reference to the slot itself, so its value changes with the next setUiSourceDomain;
// copy the pointer to keep hold of one domain.
const std::shared_ptr<ambrel::ApplicationDomain>& ClassUtils::uiSourceDomain() { return domainSlot(); }

void ClassUtils::setUiSourceDomain(std::shared_ptr<ambrel::ApplicationDomain> domain) {
    domainSlot() = std::move(domain);
}

const ambrel::ApplicationDomain& ClassUtils::domainOrThrow() {
    // Turns an unset domain into a script error instead of a null dereference.
    if (!domainSlot()) throw ambrel::ReferenceError("ClassUtils.uiSourceDomain is not set");
    return *domainSlot();
}

namespace {
void checkConstructorArgs(const Args& args) {
    if (args.size() > ambrel::ClassDef::kMaxConstructorArgs) throw IllegalOperationError("arguments too long");
}
} // namespace

ambrel::ObjectRef ClassUtils::CreatInstance(const std::string& className, const Args& args) {
    checkConstructorArgs(args);
    return getDefinition(className)->construct(args);
}

// The class must not be null: it is dereferenced without a test.
ambrel::ObjectRef ClassUtils::CreatInstance(const ambrel::ClassRef& def, const Args& args) {
    checkConstructorArgs(args);
    return def->construct(args);
}

ambrel::ClassRef ClassUtils::getDefinition(const std::string& className) {
    return domainOrThrow().getDefinition(className);
}

bool ClassUtils::classIsBitmapData(const std::string& className) {
    const auto& domain = domainSlot();
    // Asking hasDefinition first makes an unset domain or an unknown name a plain false, where
    // getDefinition would throw.
    if (!domain || !domain->hasDefinition(className)) return false;
    return domain->getDefinition(className)->superName() == BITMAP_DATA;
}

ambrel::ClassRef ClassUtils::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<ClassUtils>(kClassName)
        .staticConstant("INNERRECTANGLE", Value(INNERRECTANGLE))
        .staticConstant("OUTTERRECPOS", Value(OUTTERRECPOS))
        .staticConstant("RECTANGLE", Value(RECTANGLE))
        .staticConstant("COLOR_MATIX_FILTER", Value(COLOR_MATIX_FILTER))
        .staticProperty("uiSourceDomain", &ClassUtils::uiSourceDomain, &ClassUtils::setUiSourceDomain)
        .staticMethodRaw(
            "CreatInstance",
            [](const Args& a) {
        Args ctorArgs;
        // When the second argument is no array, the list stays empty and the class is constructed
        // without arguments.
        if (auto list = ambrel::argAt(a, 1).as<ambrel::Array>()) ctorArgs = list->items();
        return Value(CreatInstance(ambrel::argAt(a, 0).toString(), ctorArgs));
            })
        .staticMethodRaw("getDefinition",
                         [](const Args& a) { return Value(getDefinition(ambrel::argAt(a, 0).toString())); })
        .staticMethodRaw("classIsBitmapData",
                         [](const Args& a) { return Value(classIsBitmapData(ambrel::argAt(a, 0).toString())); })
        .staticMethodRaw("classIsComponent",
                         [](const Args& a) { return Value(classIsComponent(ambrel::argAt(a, 0).toString())); })
        .registerIn(domain);
}

} // namespace com::quillsen::utils
