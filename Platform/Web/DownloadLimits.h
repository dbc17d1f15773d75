// The sizes and waits of a download that its peer cannot raise, read from the
// settings (environment) at each use:
//   NORVA_DOWNLOAD_LIMIT_MB       the most bytes a response body, or the data that a
//                                 bundle decodes to, may hold (default 32: a handheld
//                                 leaves a game a few hundred MiB in all, and a body
//                                 growing to the limit moves once from half of it, so
//                                 one download stays below 64 MiB).
//   NORVA_DOWNLOAD_STALL_SECONDS  a transfer that receives nothing for this long ends
//                                 with an error (default 60).
// A value that is not a positive whole number leaves the default.
#pragma once

#include <cstdint>
#include <string>

uint64_t GetDownloadSizeLimit();
int GetDownloadStallSeconds();
// "... more than the limit of N bytes (NORVA_DOWNLOAD_LIMIT_MB)": what a refusal says.
std::string DescribeDownloadSizeLimit();
