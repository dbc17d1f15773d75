// What the leak checker may find at exit in the test programs and tools of the
// sanitizer build, one entry per line, each with why it is not a leak of ours.
// Linked into every such program by norva_leak_suppressions (cmake/NorvaModules.cmake).

#include "tests/Support/SanitizerOptions.h"

extern "C" const char* __lsan_default_suppressions()
{
    return
        // The script runtime can be started once per process and is never shut
        // down (a second start would fail): its domains, images and class tables
        // stay until exit.
        "leak:libmonoboehm\n"
        // A coroutine a script still holds (its Coroutine object) is freed by that
        // object's finalizer; the runtime is never shut down, so a wrapper not yet
        // collected at exit keeps its coroutine.
        "leak:MonoBehaviour::CreateCoroutine\n"
        // The voice codec's two Speex coders belong to the script domain, which
        // the never-stopped runtime does not unload, so they stay until exit.
        "leak:libspeex\n";
}

// The list of matched suppressions printed at exit is noise in passing runs.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// Weak: a program that needs more options defines its own, from these.
extern "C" __attribute__((weak)) const char* __asan_default_options() { return NORVA_ASAN_DEFAULT_OPTIONS; }
