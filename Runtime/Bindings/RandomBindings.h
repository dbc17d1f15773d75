// Internal calls of the managed Random: one generator shared by every script.
#pragma once

class Rand;

// Registers the Random internal calls with the script runtime.
void RegisterRandomBindings();

// The generator behind script random numbers, seeded from the calendar time
// (whole seconds) on first use.
Rand& GetScriptingRand();
