// The field-name conversion registry and the engine's own renamed fields.
#include "Runtime/Serialization/FieldNameConversion.h"

#include "Runtime/Core/Files/RegisterInitAndCleanup.h"

namespace
{
// Maps a type and an old field name to the new names registered for it. The registry is one global
// map, created either by the registered init function or by the first registration, and filled
// with the engine's own renames on creation. Lookups get a pointer to the live map, and destroying
// it returns the state to null so that it can be created again.
FieldNameConversionMap* gConversions = nullptr;

struct FieldRename
{
    const char* type;
    const char* oldName;
    const char* newName;
};

// Each row reads type, old name, new name. The type is part of the key, so m_Skeleton is renamed
// for AvatarConstant alone.
const FieldRename kEngineRenames[] = {
    {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"Camera", "is ortho graphic", "orthographic"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
    {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
};
}

// Runs during static initialization and hands over the pair of functions that create and destroy
// the map.
static RegisterInitAndCleanup gFieldNameConversionRegistration(&CreateFieldNameConversionRegistry,
                                                               &DestroyFieldNameConversionRegistry);

void RegisterFieldNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    // A registration may come before the init function has run, so the map is created on demand.
    // Inserting adds to the names already held for the same key instead of replacing them.
    if (gConversions == nullptr)
        CreateFieldNameConversionRegistry();
    (*gConversions)[std::make_pair(typeName, oldName)].insert(newName);
}

// Null before creation and after destruction, so callers must check.
const FieldNameConversionMap* GetFieldNameConversions() { return gConversions; }

void CreateFieldNameConversionRegistry()
{
    if (gConversions != nullptr)
        return;
    // Must be assigned before the loop: RegisterFieldNameConversion calls back into this function
    // while the pointer is null, and would recurse without end.
    gConversions = new FieldNameConversionMap();
    for (const FieldRename& rename : kEngineRenames)
        RegisterFieldNameConversion(rename.type, rename.oldName, rename.newName);
}

void DestroyFieldNameConversionRegistry()
{
    delete gConversions;
    // Clearing the pointer lets a later create build a fresh map and makes a second destroy
    // harmless.
    gConversions = nullptr;
}
