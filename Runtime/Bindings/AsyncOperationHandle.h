// The managed handle of a native asynchronous operation: its first field holds the
// operation, whose reference the handle owns.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

class AsyncOperation;

// The handle's operation field (AsyncOperation's, inherited by the request classes).
AsyncOperation*& OperationField(ScriptingObjectPtr handle);
// The held operation; raises NullReferenceException "GetRef" for a null handle or none held.
AsyncOperation* GetOperationOrRaise(ScriptingObjectPtr self);
// A new handle of the class, made without running its constructor, that takes over
// the caller's reference to the operation.
ScriptingObjectPtr CreateOperationHandle(ScriptingClassPtr klass, AsyncOperation* operation);
