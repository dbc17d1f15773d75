// The download limits' settings.
#include "Platform/Web/DownloadLimits.h"

#include <cerrno>
#include <cstdlib>

namespace
{
// Reads the download size and stall limits from the environment at each call, falling back to 32
// MB and 60 seconds.
const uint64_t kDefaultLimitMB = 32;
const int kDefaultStallSeconds = 60;
// Far beyond any device, and small enough that the byte count cannot overflow.
const uint64_t kLargestLimitMB = uint64_t(1) << 30;

uint64_t ReadPositiveSetting(const char* name, uint64_t fallback, uint64_t largest)
{
    const char* text = std::getenv(name);
    // strtoull alone would accept leading spaces and a sign, and turn "-1" into a huge number.
    if (text == nullptr || *text < '0' || *text > '9')
        return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // A bad value gives the fallback, not the nearest bound; "10MB" fails because parsing stops at
    // the M.
    if (errno != 0 || *end != '\0' || value == 0 || value > largest)
        return fallback;
    return value;
}
}

// The shift turns megabytes into bytes: 32 << 20 is 33554432.
uint64_t GetDownloadSizeLimit() { return ReadPositiveSetting("NORVA_DOWNLOAD_LIMIT_MB", kDefaultLimitMB, kLargestLimitMB) << 20; }

int GetDownloadStallSeconds()
{
    return static_cast<int>(ReadPositiveSetting("NORVA_DOWNLOAD_STALL_SECONDS", kDefaultStallSeconds, 86400));
}

std::string DescribeDownloadSizeLimit()
{
    return "more than the limit of " + std::to_string(GetDownloadSizeLimit()) + " bytes (NORVA_DOWNLOAD_LIMIT_MB)";
}
