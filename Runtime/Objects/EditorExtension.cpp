// EditorExtension registration.
#include "Runtime/Objects/EditorExtension.h"

#include "Runtime/Objects/ClassRegistry.h"

// Defines EditorExtension's registration and checks its declared base against the class table at
// compile time.
IMPLEMENT_ENGINE_CLASS(EditorExtension)
