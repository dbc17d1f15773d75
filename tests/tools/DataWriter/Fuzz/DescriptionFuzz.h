// Any text as a data-folder description: shared by the libFuzzer target and the
// seeded mutation run of every build.
#pragma once

#include <cstddef>
#include <cstdint>

// The engine start-up with every module linked plus the writer's sample classes;
// silences the log. Once per process.
void FuzzDescriptionInitialize();
// Reads the text as a description and fills its objects (nothing is written), then
// destroys them. True when the description was accepted.
bool FuzzDescriptionOneInput(const uint8_t* data, size_t size);
