/*
 * Defines the single shared update pass counter, starting at zero.
 */
#include "Runtime/Objects/UpdatePassEpoch.h"

std::atomic<uint32_t> gUpdatePassEpoch{0};
