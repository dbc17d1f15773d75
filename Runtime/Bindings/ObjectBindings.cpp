// Internal calls of the managed Object: equality, text form, name and hide flags.
#include <string>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Bindings/ScriptingObjectHelpers.h"

namespace
{
// Turns managed wrappers into native objects and reads or changes them for the scripts. Name and
// hide flags go through the raising lookup, so a wrapper without a native object ends in a managed
// exception. The text form uses the plain lookup instead and answers "null", while equality leaves
// both wrappers to CompareBaseObjects. The table ties these functions to their managed names, and
// the module carries the table to the engine.
bool Object_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs) { return CompareBaseObjects(lhs, rhs); }

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObject(self, kClassObject);
    if (object == nullptr)
        return CreateScriptingString("null");
    std::string type;
    ScriptingObjectPtr wrapper = static_cast<ScriptingObjectPtr>(object->GetCachedScriptingObject());
    // All scripts share the native class MonoBehaviour, so the useful type name comes from the
    // wrapper's managed class: an object "Boss" with the script Game.Enemy reads "Boss
    // (Game.Enemy)". Without a wrapper the native class name is used.
    if (object->GetClassID() == kClassMonoBehaviour && wrapper != nullptr)
    {
        ScriptingClassPtr klass = GetScriptingObjectClass(wrapper);
        const char* nameSpace = GetScriptingClassNamespace(klass);
        // A class outside any namespace gets no prefix, which avoids a leading dot.
        if (nameSpace != nullptr && nameSpace[0] != '\0')
            type = std::string(nameSpace) + ".";
        type += GetScriptingClassName(klass);
    }
    else
    {
        type = std::string("NorvaEngine.") + object->GetClassName();
    }
    return CreateScriptingStringFromStdString(std::string(object->GetName()) + " (" + type + ")");
}

ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self)
{
    return CreateScriptingString(ScriptingObjectToObjectOrRaise(self, kClassObject)->GetName());
}

void Object_Set_Custom_PropName(ScriptingObjectPtr self, ICallString value)
{
    Object* object = ScriptingObjectToObjectOrRaise(self, kClassObject);
    // The UTF-8 temporary lives until the end of this statement, so the pointer is valid only
    // during the SetName call.
    object->SetName(value.ToUTF8().c_str());
}

int Object_Get_Custom_PropHideFlags(ScriptingObjectPtr self)
{
    return ScriptingObjectToObjectOrRaise(self, kClassObject)->GetHideFlags();
}

void Object_Set_Custom_PropHideFlags(ScriptingObjectPtr self, int value)
{
    ScriptingObjectToObjectOrRaise(self, kClassObject)->SetHideFlags(value);
}

const InternalCallEntry kObjectInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Object::CompareBaseObjectsInternal", Object_CompareBaseObjectsInternal),
    NORVA_BINDING("NorvaEngine.Object::ToString", Object_ToString),
    NORVA_BINDING("NorvaEngine.Object::get_name", Object_Get_Custom_PropName),
    NORVA_BINDING("NorvaEngine.Object::set_name", Object_Set_Custom_PropName),
    NORVA_BINDING("NorvaEngine.Object::get_hideFlags", Object_Get_Custom_PropHideFlags),
    NORVA_BINDING("NorvaEngine.Object::set_hideFlags", Object_Set_Custom_PropHideFlags),
};

const ModuleDescription kObjectBindingsModule = {
    .name = "objectbindings",
    .internalCalls = kObjectInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsObject, kObjectBindingsModule)
