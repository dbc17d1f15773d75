// The managed handle of a native asynchronous operation.
#include "Runtime/Bindings/AsyncOperationHandle.h"

#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"

namespace
{
// Ties a managed handle to its native operation by reading and writing the pointer stored in the
// handle's m_Ptr field. Creation and lookup both go through OperationField, so they agree on where
// the pointer lies.
int OperationFieldOffset()
{
    static int s_Offset = -1;
    // The offset -1 marks a lookup not yet done; later calls reuse the stored result.
    if (s_Offset < 0)
        s_Offset =
            GetScriptingFieldOffset(GetScriptingClassField(GetScriptingManager().GetCommonClasses().asyncOperation, "m_Ptr"));
    return s_Offset;
}
}

AsyncOperation*& OperationField(ScriptingObjectPtr handle)
{
    return *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(handle) + OperationFieldOffset());
}

AsyncOperation* GetOperationOrRaise(ScriptingObjectPtr self)
{
    AsyncOperation* operation = self != nullptr ? OperationField(self) : nullptr;
    if (operation == nullptr)
        RaiseNullException("GetRef");
    return operation;
}

ScriptingObjectPtr CreateOperationHandle(ScriptingClassPtr klass, AsyncOperation* operation)
{
    ScriptingObjectPtr handle = ScriptingInstantiateObject(klass);
    OperationField(handle) = operation;
    return handle;
}
