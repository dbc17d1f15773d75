// The service slots that other subsystems fill when they start.
#include "Runtime/Objects/ObjectModelServices.h"

namespace
{
TransformServices g_TransformServices = {};
ComponentServices g_ComponentServices = {};
ScriptingServices g_ScriptingServices = {};
}

TransformServices& GetTransformServices() { return g_TransformServices; }
ComponentServices& GetComponentServices() { return g_ComponentServices; }
ScriptingServices& GetScriptingServices() { return g_ScriptingServices; }
