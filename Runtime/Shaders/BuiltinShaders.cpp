// Loading the builtin resource file's shaders.
#include "Runtime/Shaders/BuiltinShaders.h"

#include <vector>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Shader.h"

// Copies all local IDs into a list first, then picks shaders by class ID, so objects of other
// classes are not dereferenced.
void LoadBuiltinShaders()
{
    const std::string& path = GetBuiltinResourceManager().GetResourcePath();
    PersistentManager& persistent = GetPersistentManager();
    SerializedFile* file = persistent.GetSerializedFile(path);
    if (file == nullptr)
        return;
    std::vector<int32_t> localIDs;
    file->GetAllLoadableObjectIDs(localIDs);
    // Dereferencing is done for its loading effect alone, so the returned pointer is dropped.
    for (int32_t localID : localIDs)
        if (file->GetClassID(localID) == kClassShader)
            DereferencePPtr(persistent.GetInstanceIDFromPathAndLocalID(path, localID));
    // Reached only when the resource file was found.
    Shader::GetDefault();
}
