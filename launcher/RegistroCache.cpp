/*
 * Hands the domain to TavCacheDisco, which declares its own class there.
 */
#include "launcher/RegistroCache.h"

#include "launcher/TavCacheDisco.h"

namespace launcher {

void registraClassesCache(ambrel::ApplicationDomain& domain) { TavCacheDisco::declareClass(domain); }

} // namespace launcher
