// Payloads are decoded into memory until the disk cache exists.
#include "Runtime/Loading/WebStreamCache.h"

WebStreamFile* CreateCacheWebStreamFile(bool, const std::string&, int, int64_t) { return nullptr; }
