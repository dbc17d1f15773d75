// Small hooks of the application layer: the uncaught-exception logger and the
// immediate stop for an unhandled script exception on the main thread.
#pragma once

// Remembers the current terminate handler and installs LogUncaughtException.
void InstallUncaughtExceptionHandler();
// Logs "Uncaught exception: NAME: REASON" and the call stack, then runs the remembered handler.
[[noreturn]] void LogUncaughtException();
// Stops the process at once.
[[noreturn]] void AbortOnUnhandledException();
