/*
 * Gives request records their ids, resets them, and describes them to the class system.
 * Construction and dispose draw from the same counter, so an id is not reused while the counter
 * runs. By name, id is a property backed by its getter, while the other fields are registered as
 * plain variables.
 */
#include "framework/loader/LoaderInfo.h"

#include "platform/core/ClassDef.h"

namespace com::quillsen::loader::data {

namespace {
// One counter per copy of the framework, so per loaded shell.
std::int32_t gNextId = 0;
// Increments before returning, so the first id is 1. There is no lock around the counter.
std::int32_t nextId() { return ++gNextId; }
} // namespace

LoaderInfo::LoaderInfo() : id_(nextId()) {}

void LoaderInfo::dispose() {
    // The new id ranks a disposed record as the newest of its level if it is queued again: with
    // the counter at 9, record 5 becomes 10.
    id_ = nextId();
    args = ambrel::Value();
    url.clear();
    callBack.reset();
    progress.reset();
    errorFun.reset();
    type = 0;
    priority = 0;
}

ambrel::ClassRef LoaderInfo::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<LoaderInfo>(kClassName)
        .constructor<>()
        .property("id", &LoaderInfo::id)
        .variable("url", &LoaderInfo::url)
        .variable("args", &LoaderInfo::args)
        .variable("urlArgs", &LoaderInfo::urlArgs)
        .variable("type", &LoaderInfo::type)
        .variable("method", &LoaderInfo::method)
        .variable("priority", &LoaderInfo::priority)
        .variable("callBack", &LoaderInfo::callBack)
        .variable("progress", &LoaderInfo::progress)
        .variable("errorFun", &LoaderInfo::errorFun)
        .variable("bytesLoaded", &LoaderInfo::bytesLoaded)
        .variable("bytesTotal", &LoaderInfo::bytesTotal)
        .variable("analyzer", &LoaderInfo::analyzer)
        .method("dispose", &LoaderInfo::dispose)
        .staticConstant("BYTE_LOADER", BYTE_LOADER)
        .staticConstant("DISPLAY_LOADER", DISPLAY_LOADER)
        .staticConstant("MODULE_LOADER", MODULE_LOADER)
        .staticConstant("DOMAIN_RESOURCE_LOADER", DOMAIN_RESOURCE_LOADER)
        .staticConstant("COMPRESS_TEXT_LOADER", COMPRESS_TEXT_LOADER)
        .staticConstant("TEXT_LOADER", TEXT_LOADER)
        .staticConstant("UN_COMPRESS_TEXT_LOADER", UN_COMPRESS_TEXT_LOADER)
        .staticConstant("TRY_LOAD_TIMES", TRY_LOAD_TIMES)
        .registerIn(domain);
}

} // namespace com::quillsen::loader::data
