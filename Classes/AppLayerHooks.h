// Small hooks of the application layer: the uncaught-exception logger, the
// immediate stop for an unhandled script exception on the main thread, and the
// switch that keeps the gyroscope off at start.
#pragma once

// Remembers the current terminate handler and installs LogUncaughtException.
void InstallUncaughtExceptionHandler();
// Logs "Uncaught exception: NAME: REASON" and the call stack, then runs the remembered handler.
[[noreturn]] void LogUncaughtException();
// Stops the process at once.
[[noreturn]] void AbortOnUnhandledException();

// The motion services' gyroscope start flag: gyroscope and device-motion
// updates start only while it is set. Cleared at process start; a script that
// enables the gyroscope sets it.
bool IsGyroStartFlagSet();
void DisableGyroAtStart();
void EnableGyroAtStart();
