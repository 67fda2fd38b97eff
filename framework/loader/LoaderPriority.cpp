/*
 * Publishes the priority levels and the three queue rules under the class's qualified name. The
 * rules stay in the header as plain functions on a record; here they are wrapped to accept a loose
 * argument list, so native and by-name callers get their verdict from the same code.
 */
#include "framework/loader/LoaderPriority.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

namespace com::quillsen::loader::data {

std::vector<int> LoaderPriority::canRemoveList = {4, 9};

namespace {
// The rules as code reaching the class by name calls them: with a record.
std::function<ambrel::Value(const ambrel::Args&)> rule(bool (*test)(const LoaderInfo&)) {
    return [test](const ambrel::Args& a) -> ambrel::Value {
        auto info = ambrel::argAt(a, 0).as<LoaderInfo>();
        // Without a record as first argument the answer is false, for isCanClearLoader too,
        // although that rule is true for every level but 1.
        return info ? test(*info) : false;
    };
}

// Builds a new array from the vector, so a reader that changes the array it got does not change
// canRemoveList.
ambrel::ArrayRef canRemoveListValue() {
    auto list = std::make_shared<ambrel::Array>();
    for (int p : LoaderPriority::canRemoveList) list->push(p);
    return list;
}
} // namespace

ambrel::ClassRef LoaderPriority::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<ambrel::Object>(kClassName)
        .staticConstant("Priority_10", Priority_10)
        .staticConstant("Priority_9", Priority_9)
        .staticConstant("Priority_8", Priority_8)
        .staticConstant("Priority_7", Priority_7)
        .staticConstant("Priority_6", Priority_6)
        .staticConstant("Priority_5", Priority_5)
        .staticConstant("Priority_4", Priority_4)
        .staticConstant("Priority_1", Priority_1)
        .staticConstant("Priority_0", Priority_0)
        .staticProperty("canRemoveList", &canRemoveListValue)
        .staticMethodRaw("isImidiatyLoader", rule(&LoaderPriority::isImidiatyLoader))
        .staticMethodRaw("isMonopolizeLoader", rule(&LoaderPriority::isMonopolizeLoader))
        .staticMethodRaw("isCanClearLoader", rule(&LoaderPriority::isCanClearLoader))
        .registerIn(domain);
}

} // namespace com::quillsen::loader::data
