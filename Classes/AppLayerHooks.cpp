// Uncaught-exception logging, the unhandled-script-exception stop and the
// gyroscope start flag.
#include "Classes/AppLayerHooks.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>
#include <exception>
#include <typeinfo>

namespace
{
// Logs an uncaught C++ exception with its type, message and call stack before the process ends,
// and holds the gyroscope start flag. The logger is set as the terminate handler, and the handler
// it replaced is kept here so that it can run afterwards.
std::terminate_handler s_PreviousHandler = nullptr;
bool s_GyroAtStart = false;

const char* CurrentExceptionName()
{
    std::type_info* type = abi::__cxa_current_exception_type();
    return type ? type->name() : "unknown";
}
}

void InstallUncaughtExceptionHandler()
{
    std::terminate_handler previous = std::set_terminate(&LogUncaughtException);
    // A second install gets the logger itself back; storing that would make it call itself without
    // end.
    if (previous != &LogUncaughtException)
        s_PreviousHandler = previous;
}

void LogUncaughtException()
{
    const char* reason = "";
    std::exception_ptr current = std::current_exception();
    try
    {
        if (current)
            std::rethrow_exception(current);
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    catch (...)
    {
    }
    int status = 0;
    char* name = abi::__cxa_demangle(CurrentExceptionName(), nullptr, nullptr, &status);
    // If demangling fails, the raw type name is printed.
    std::fprintf(stderr, "Uncaught exception: %s: %s\n", status == 0 && name ? name : CurrentExceptionName(), reason);
    std::free(name);
    std::fflush(stderr);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    if (s_PreviousHandler)
        s_PreviousHandler();
    // Reached when no earlier handler was stored or when it returned.
    std::abort();
}

void AbortOnUnhandledException() { __builtin_trap(); }

bool IsGyroStartFlagSet() { return s_GyroAtStart; }
void DisableGyroAtStart() { s_GyroAtStart = false; }
void EnableGyroAtStart() { s_GyroAtStart = true; }
