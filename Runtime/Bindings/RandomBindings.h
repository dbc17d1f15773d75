// Internal calls of the managed Random: one generator shared by every script.
#pragma once

class Rand;

// The module "randombindings" enters the Random internal calls.

// The generator behind script random numbers, seeded from the calendar time
// (whole seconds) on first use.
Rand& GetScriptingRand();
