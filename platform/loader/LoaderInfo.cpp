/*
 * Starts with empty objects, so parameters() and uncaughtErrorEvents() are never null.
 */
#include "platform/loader/LoaderInfo.h"

namespace ambrel {

LoaderInfo::LoaderInfo()
    : parameters_(std::make_shared<Record>()), uncaught_(std::make_shared<UncaughtErrorEvents>()) {}

} // namespace ambrel
