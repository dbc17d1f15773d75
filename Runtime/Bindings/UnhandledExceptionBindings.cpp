// Internal call of the managed UnhandledExceptionHandler, reached after it has
// logged the exception. On a script-created thread it has nothing to do; on the
// main thread the player goes on as well: every script call the engine makes is
// already guarded, so an exception that reaches here has been reported and
// stopping the game would lose the player's session for nothing.
#include "Runtime/Bindings/BindingUtilities.h"

namespace
{
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler() {}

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
