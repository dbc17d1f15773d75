// The builtin resource table and its lazy lookups.
#include "Runtime/Settings/BuiltinResourceManager.h"

#include <algorithm>
#include <tuple>
#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"

namespace
{
// InitializeResources copies this into m_ResourcePath, and both the instance ID lookup and the
// file check use that copy, so the two speak of the same file.
const char* const kResourcePath = "Library/norva default resources";

BuiltinResourceManager* g_BuiltinResourceManager = nullptr;

// The null test makes this safe to call repeatedly: whichever comes first, the registered
// initialisation or a call to the getter, builds the one instance, and later calls leave it alone.
void CreateBuiltinResourceManager()
{
    if (g_BuiltinResourceManager == nullptr)
        g_BuiltinResourceManager = new BuiltinResourceManager();
}

// References handed out by the getter end here. The pointer is reset because
// CreateBuiltinResourceManager tests it: left dangling, it would be taken for a live manager.
void DestroyBuiltinResourceManager()
{
    delete g_BuiltinResourceManager;
    g_BuiltinResourceManager = nullptr;
}

// One row of the static table. The class is kept as text and becomes a class ID only at
// registration, through StringToClassID.
struct BuiltinResourceDescription
{
    int32_t localIdentifier;
    const char* name;
    const char* className;
};

// Rows may stand in any order, since InitializeResources sorts the entries made from them. A name
// alone is not unique: "Arial.ttf" occurs as a Material (10100), a Font (10102) and a Texture2D
// (10103), which is why the class belongs to the lookup key. The identifier selects the object
// within the resource file, so changing it points the name at something else.
const BuiltinResourceDescription kResources[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {20100, "Font.mat", "Material"},
    {20200, "Attenuation", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10754, "Sprites-Default.mat", "Material"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "MonoScript"},
    {11999, "UserAuthorizationDialog", "MonoScript"},
    {12000, "Terrain", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

// The sort and the binary search in GetResource must share this order. Names compare
// case-sensitively, and the class ID decides only between equal names.
bool EntryLess(const BuiltinResourceManager::Entry& a, const BuiltinResourceManager::Entry& b)
{
    return std::tie(a.name, a.classID) < std::tie(b.name, b.classID);
}
}

namespace
{
RegisterInitAndCleanup g_BuiltinResourcesRegistration(&CreateBuiltinResourceManager, &DestroyBuiltinResourceManager);
}

// Creates the manager on demand, so it also works before the registered initialisation has run.
// The table is still empty until InitializeResources.
BuiltinResourceManager& GetBuiltinResourceManager()
{
    CreateBuiltinResourceManager();
    return *g_BuiltinResourceManager;
}

NORVA_DEFINE_HOOK_SLOT(BuiltinResourceHooksSlot, BuiltinResourceHooks, "BuiltinResourceHooks", "shaders")

void InitializeBuiltinResources()
{
    // The table has to be filled before the hook runs, because a loader that asks for a shader by
    // name would otherwise find nothing.
    GetBuiltinResourceManager().InitializeResources();
    // The hook is optional: with no function set, builtin objects are still loaded by GetResource
    // when first asked for.
    if (BuiltinResourceHooksSlot().Table().loadBuiltinShaders != nullptr)
        BuiltinResourceHooksSlot().Table().loadBuiltinShaders();
}

void BuiltinResourceManager::InitializeResources()
{
    // Must come before the loop, as RegisterResource reads m_ResourcePath to form each instance
    // ID.
    m_ResourcePath = kResourcePath;
    // Makes a second call rebuild the table instead of doubling its entries.
    m_Entries.clear();
    for (const BuiltinResourceDescription& resource : kResources)
        RegisterResource(resource.localIdentifier, resource.name, resource.className);
    m_Filled = true;
    // GetResource searches by halves and would miss entries in an unsorted table.
    std::sort(m_Entries.begin(), m_Entries.end(), &EntryLess);
}

// Appends at the end without keeping the order, so an entry added after InitializeResources needs
// another sort before GetResource can be relied on to find it.
InstanceID BuiltinResourceManager::RegisterResource(int32_t localIdentifier, const char* name, const char* className)
{
    Entry entry;
    entry.name = name;
    entry.classID = StringToClassID(className);
    entry.localIdentifier = localIdentifier;
    entry.instanceID = GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_ResourcePath, localIdentifier);
    m_Entries.push_back(entry);
    return entry.instanceID;
}

// The flag is tested first because m_ResourcePath is empty until the table is filled, so the
// persistent manager is not asked about an empty path.
bool BuiltinResourceManager::HasResourceFile() const
{
    return m_Filled && GetPersistentManager().GetSerializedFile(m_ResourcePath) != nullptr;
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    // Only the name and class ID are set, since EntryLess reads nothing else.
    Entry key;
    key.name = name;
    key.classID = classID;
    // This yields the first entry not less than the key, which may be a neighbour or the end. A
    // Mesh named "Arial.ttf", for example, lands on some other entry, so the name and class must
    // be compared again.
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &EntryLess);
    if (it == m_Entries.end() || it->name != name || it->classID != classID)
        return nullptr;
    Object* object = DereferencePPtr(it->instanceID);
    // The table match needs the exact class ID, but the loaded object may also be of a derived
    // class.
    if (object != nullptr && IsDerivedFromClassID(object->GetClassID(), classID))
        return object;
    ErrorString("The resource " + name + " could not be loaded from the resource file!");
    return nullptr;
}
