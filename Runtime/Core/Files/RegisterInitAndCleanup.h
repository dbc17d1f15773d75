// The process-wide registry of init and clean-up callbacks that modules register
// from static constructors; the engine runs the inits at start and the clean-ups at exit.
#pragma once

typedef void RegistryCallback();

// Declared as a static object next to the functions it registers:
//   static RegisterInitAndCleanup s_Registration(&InitFoo, &CleanupFoo);
// Either callback may be null. Smaller orders run their inits earlier.
class RegisterInitAndCleanup
{
public:
    RegisterInitAndCleanup(RegistryCallback* init, RegistryCallback* cleanup, int order = 0);
};

// The registry's fixed number of entries; registrations past it are dropped and reported.
const int kMaxInitAndCleanupEntries = 40;

// Sorts the entries by order and runs every init; an init may register further
// entries, which run later in the same walk. Called once, at engine start.
void RunRegisteredInits();

// Runs every clean-up in the exact reverse of the init order. Called once, at exit.
void RunRegisteredCleanups();
