// Scripted input (--input) under arbitrary text: shared by the libFuzzer target
// and the bounded run in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// Parses the bytes as an input script; every event it yields is delivered, tick
// by tick, into the real touch table and acceleration queue, and its values are
// checked against the format's ranges (a violation aborts).
void FuzzInputScriptOneInput(const uint8_t* data, size_t size);
