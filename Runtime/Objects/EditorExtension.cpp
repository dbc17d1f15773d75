// EditorExtension registration.
#include "Runtime/Objects/EditorExtension.h"

#include "Runtime/Objects/ClassRegistry.h"

namespace
{
Object* ProduceEditorExtension(MemLabelId label, ObjectCreationMode mode)
{
    return NewObjectForFactory<EditorExtension>(label, mode);
}
}

void RegisterClass_EditorExtension()
{
    if (GetClassRTTI(0) == nullptr)
        RegisterClass_Object();
    RegisterClass(18, 0, "EditorExtension", sizeof(EditorExtension), ProduceEditorExtension, false);
}
