// Internal call of the managed UnhandledExceptionHandler, reached after it has
// logged the exception. On the main thread the process ends at once, abnormally,
// so that crash reporting records it; the log is flushed first so that the
// exception's lines survive. A script-created thread returns without effect.
#include <cstdio>
#include <cstdlib>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (!CurrentThreadIsMainThread())
        return;
    std::fflush(nullptr);
    std::abort();
}

const InternalCallEntry kUnhandledExceptionInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                  UnhandledExceptionHandler_NativeUnhandledExceptionHandler),
};

const ModuleDescription kUnhandledExceptionBindingsModule = {
    .name = "unhandledexceptionbindings",
    .internalCalls = kUnhandledExceptionInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsUnhandledException, kUnhandledExceptionBindingsModule)
