// How a web stream reaches the disk cache: the receiver that writes a payload's
// decoded files into a cache entry while it arrives.
#pragma once

#include <cstdint>
#include <string>

class WebStreamFile;

// Null when the entry cannot be started (the stream then decodes into memory).
WebStreamFile* CreateCacheWebStreamFile(bool compressed, const std::string& url, int version, int64_t expectedSize);
