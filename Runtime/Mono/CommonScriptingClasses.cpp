// Looks up the common script classes and methods once, after the modules load.
#include "Runtime/Mono/CommonScriptingClasses.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

namespace
{
// Fills a CommonScriptingClasses table by looking up managed classes and methods by assembly,
// namespace and name, and empties it again. Small helpers fix the assembly and namespace and
// choose how a miss is treated: logged as an error, logged only when the owning module is built,
// or left silent. A miss never stops the fill; the slot just holds null, or the null method, and
// the next lookup runs. The script assemblies must be loaded and the Mono runtime started before
// the fill.
const char kEngineAssembly[] = "NorvaEngine.dll";
const char kEngineNamespace[] = "NorvaEngine";
const char kCoreLibrary[] = "mscorlib.dll";
const char kGameCenterNamespace[] = "NorvaEngine.SocialPlatforms.GameCenter";

// Required means reported, not enforced: the result is still null when the class is missing.
ScriptingClassPtr Required(const char* name) { return FindRequiredClass(kEngineAssembly, kEngineNamespace, name); }
// A required class that a module of its own binds: while that module is not in
// the build the class is missing for a reason, and its slot stays null silently.
ScriptingClassPtr RequiredOf(const char* module, const char* name)
{
    // Both branches do the same lookup and differ only in the error log, so a class that exists
    // although its module is not built still fills its slot.
    return IsModuleBuilt(module) ? Required(name) : GetScriptingClassInAssembly(kEngineAssembly, kEngineNamespace, name);
}
// The same choice as RequiredOf, for the nested GameCenter namespace of the same engine assembly.
ScriptingClassPtr GameCenterClass(const char* name)
{
    return IsModuleBuilt("gamecenter") ? FindRequiredClass(kEngineAssembly, kGameCenterNamespace, name)
                                       : GetScriptingClassInAssembly(kEngineAssembly, kGameCenterNamespace, name);
}
ScriptingClassPtr Optional(const char* name) { return GetScriptingClassInAssembly(kEngineAssembly, kEngineNamespace, name); }
// Covers the namespace "System" only; a class library type from another namespace has to go
// through FindRequiredClass directly.
ScriptingClassPtr SystemClass(const char* name) { return FindRequiredClass(kCoreLibrary, "System", name); }

ScriptingMethod RequiredMethod(const char* className, const char* methodName)
{
    return FindRequiredMethod(kEngineAssembly, kEngineNamespace, className, methodName);
}

// A miss leaves a null method and no message, so the slot needs an IsNull test before use. Filter
// 0 leaves bit 8 clear, which lets the search go on into base classes.
ScriptingMethod OptionalMethod(const char* className, const char* methodName)
{
    return FindMethodByNames(kEngineAssembly, kEngineNamespace, className, methodName, 0);
}
// With the module built a missing method is logged; without it the same search runs silently.
ScriptingMethod RequiredMethodOf(const char* module, const char* className, const char* methodName)
{
    return IsModuleBuilt(module) ? RequiredMethod(className, methodName) : OptionalMethod(className, methodName);
}
}

// Looks the class up and logs a miss, for example "Unable to find type
// [NorvaEngine.dll]NorvaEngine.Camera", then returns the null to the caller.
ScriptingClassPtr FindRequiredClass(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = GetScriptingClassInAssembly(assembly, nameSpace, name);
    if (klass == nullptr)
    {
        std::string text = FormatString("Unable to find type [%s]%s.%s", assembly, nameSpace, name);
        LogError(text, __LINE__);
    }
    return klass;
}

// Works like FindRequiredClass, but the result is a ScriptingMethod, tested with IsNull instead of
// against nullptr. A miss reads, for example, "Unable to find method BeginGUI in
// [NorvaEngine.dll]NorvaEngine.GUIUtility".
ScriptingMethod FindRequiredMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethod method = FindMethodByNames(assembly, nameSpace, className, methodName, 0);
    if (method.IsNull())
    {
        // The method name comes first in the text although it is the last parameter, so the
        // arguments are not in parameter order.
        std::string text = FormatString("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className);
        LogError(text, __LINE__);
    }
    return method;
}

ScriptingMethod FindMethodByNames(const char* assembly, const char* nameSpace, const char* className, const char* methodName,
                                  int filter)
{
    return FindScriptingMethodInAssembly(assembly, nameSpace, className, methodName, filter);
}

// Assigns a newly constructed table, so the class slots return to null through their initialisers
// in the header and a newly added slot is cleared without a change here.
void ClearCommonScriptingClasses(CommonScriptingClasses& table) { table = CommonScriptingClasses(); }

// Writes straight into the table without clearing it first. No slot is read back during the fill,
// so the lookups don't depend on one another's order. A new field in the struct needs its own line
// here, otherwise it stays null with no message.
void FillCommonScriptingClasses(CommonScriptingClasses& t)
{
    t.monoBehaviour = Required("MonoBehaviour");
    t.component = Required("Component");
    t.scriptableObject = Required("ScriptableObject");
    t.vector2 = Required("Vector2");
    t.vector3 = Required("Vector3");
    t.vector4 = Required("Vector4");
    t.rect = Required("Rect");
    // The first argument is a module key for IsModuleBuilt, not a namespace; the class is still
    // looked up in "NorvaEngine".
    t.rectOffset = RequiredOf("gui", "RectOffset");
    t.quaternion = Required("Quaternion");
    t.matrix4x4 = Required("Matrix4x4");
    t.bounds = Required("Bounds");
    t.resolution = RequiredOf("screen", "Resolution");
    t.particle = RequiredOf("particles", "Particle");
    t.color = Required("Color");
    t.color32 = Required("Color32");
    t.camera = RequiredOf("camera", "Camera");
    t.renderTexture = RequiredOf("rendering", "RenderTexture");
    t.layerMask = RequiredOf("layers", "LayerMask");
    t.serializeField = Required("SerializeField");
    t.waitForSeconds = Required("WaitForSeconds");
    t.waitForFixedUpdate = Required("WaitForFixedUpdate");
    t.waitForEndOfFrame = Required("WaitForEndOfFrame");
    t.characterInfo = RequiredOf("text", "CharacterInfo");
    t.assetBundleCreateRequest = RequiredOf("assetbundles", "AssetBundleCreateRequest");
    t.coroutine = Required("Coroutine");
    t.event = RequiredOf("gui", "Event");
    // The engine's own Object class; System.Object has the separate slot systemObject.
    t.engineObject = Required("Object");
    t.iSerializationCallbackReceiver = Required("ISerializationCallbackReceiver");
    t.guiStyle = RequiredOf("gui", "GUIStyle");
    t.textGenerator = RequiredOf("text", "TextGenerator");
    t.animationCurve = RequiredOf("animation", "AnimationCurve");
    t.keyframe = RequiredOf("animation", "Keyframe");
    t.boneWeight = RequiredOf("meshes", "BoneWeight");
    t.animationEvent = RequiredOf("animation", "AnimationEvent");
    t.assetBundleRequest = RequiredOf("assetbundles", "AssetBundleRequest");
    t.resourceRequest = Required("ResourceRequest");
    t.asyncOperation = Required("AsyncOperation");
    t.cacheIndex = RequiredOf("caching", "CacheIndex");
    // Repeats the lookup of t.event, so with the gui module built a missing Event class is logged
    // twice.
    t.guiEvent = RequiredOf("gui", "Event");
    // The gradient classes go by the particles module: without it their absence is not reported.
    t.gradient = RequiredOf("particles", "Gradient");
    t.gradientColorKey = RequiredOf("particles", "GradientColorKey");
    t.gradientAlphaKey = RequiredOf("particles", "GradientAlphaKey");
    t.animatorStateInfo = RequiredOf("animator", "AnimatorStateInfo");
    t.animatorTransitionInfo = RequiredOf("animator", "AnimatorTransitionInfo");
    t.animationInfo = RequiredOf("animation", "AnimationInfo");
    t.skeletonBone = RequiredOf("animator", "SkeletonBone");
    t.humanBone = RequiredOf("animator", "HumanBone");
    t.uiVertex = RequiredOf("canvas", "UIVertex");
    t.uiCharInfo = RequiredOf("canvas", "UICharInfo");
    t.uiLineInfo = RequiredOf("canvas", "UILineInfo");
    t.gameCenterPlatform = GameCenterClass("GameCenterPlatform");
    t.gcScoreData = GameCenterClass("GcScoreData");
    t.gcAchievementData = GameCenterClass("GcAchievementData");
    t.gcAchievementDescriptionData = GameCenterClass("GcAchievementDescriptionData");
    t.gcUserProfileData = GameCenterClass("GcUserProfileData");
    // Tied to no module, like the two Display methods further down: a miss is logged in every
    // build.
    t.display = Required("Display");

    // The Optional lookups from here on log nothing in FindRequiredClass's manner; code that reads
    // these slots has to expect null.
    t.raycastHit = Optional("RaycastHit");
    // The 2D physics classes differ from their neighbours: when physics2d is built, a missing one
    // is logged as an error, while a missing RaycastHit stays silent.
    t.raycastHit2D = RequiredOf("physics2d", "RaycastHit2D");
    t.animationState = Optional("AnimationState");
    t.collider = Optional("Collider");
    t.www = Optional("WWW");
    t.mesh = Optional("Mesh");
    t.collision = Optional("Collision");
    t.contactPoint = Optional("ContactPoint");
    t.controllerColliderHit = Optional("ControllerColliderHit");
    t.collision2D = RequiredOf("physics2d", "Collision2D");
    t.contactPoint2D = RequiredOf("physics2d", "ContactPoint2D");
    t.rpc = Optional("RPC");
    t.hostData = Optional("HostData");
    t.bitStream = Optional("BitStream");
    t.networkPlayer = Optional("NetworkPlayer");
    t.networkViewID = Optional("NetworkViewID");
    t.networkMessageInfo = Optional("NetworkMessageInfo");
    t.terrain = Optional("Terrain");
    t.detailPrototype = Optional("DetailPrototype");
    t.treePrototype = Optional("TreePrototype");
    t.treeInstance = Optional("TreeInstance");
    t.splatPrototype = Optional("SplatPrototype");
    t.cachedFile = Optional("CachedFile");
    t.imageEffectOpaque = Optional("ImageEffectOpaque");
    t.imageEffectTransformsToLDR = Optional("ImageEffectTransformsToLDR");
    t.proceduralPropertyDescription = Optional("ProceduralPropertyDescription");
    t.webCamDevice = Optional("WebCamDevice");
    t.adBannerView = Optional("ADBannerView");
    t.adInterstitialAd = Optional("ADInterstitialAd");
    t.localNotification = Optional("LocalNotification");
    t.remoteNotification = Optional("RemoteNotification");

    // The two attributes come with the serialization support types of the managed API.
    const bool attributesBuilt = IsModuleBuilt("serializationsupport");
    // This lookup takes no assembly name, and the class name comes before the namespace, the
    // reverse of the helpers above. The last argument is true exactly when the module is not
    // built.
    t.hideInInspector = GetScriptingClassByName("HideInInspector", kEngineNamespace, !attributesBuilt);
    t.formerlySerializedAsAttribute =
        GetScriptingClassByName("FormerlySerializedAsAttribute", "NorvaEngine.Serialization", !attributesBuilt);
    // Not bound to the serializationsupport module, hence the fixed false.
    t.serializePrivateVariables = GetScriptingClassByName("SerializePrivateVariables", kEngineNamespace, false);

    // Lives in "System.Collections", which SystemClass can't reach.
    t.iEnumerator = FindRequiredClass(kCoreLibrary, "System.Collections", "IEnumerator");
    t.systemObject = SystemClass("Object");
    t.intPtr = SystemClass("IntPtr");
    t.uInt16 = SystemClass("UInt16");
    t.uInt32 = SystemClass("UInt32");
    t.int16 = SystemClass("Int16");
    t.boolean = SystemClass("Boolean");
    t.multicastDelegate = SystemClass("MulticastDelegate");
    t.byte = SystemClass("Byte");
    t.int32 = SystemClass("Int32");
    t.int64 = SystemClass("Int64");
    t.string = SystemClass("String");
    // Single and Double are the class library's names for C#'s float and double; a lookup by the
    // C# keyword would find no class.
    t.floatSingle = SystemClass("Single");
    t.floatDouble = SystemClass("Double");

    // Comes from Mono itself, with no name lookup and no message from this function.
    t.enumClass = mono_get_enum_class();
    // The element class is taken from Mono rather than from t.floatSingle, so this slot doesn't
    // depend on the Single lookup above.
    t.floatSingleArray = GetScriptingArrayClass(mono_get_single_class(), 1);

    // Methods are found by class and method name, not through the class slots filled above. No
    // signature is passed, so nothing here tells two overloads of one name apart.
    t.fontInvokeTextureRebuilt = RequiredMethodOf("text", "Font", "InvokeTextureRebuilt_Internal");
    // These two are the interface's declarations, which have no body: a call on an object must
    // first be resolved to the method of its implementing class.
    t.onBeforeSerialize = RequiredMethod("ISerializationCallbackReceiver", "OnBeforeSerialize");
    t.onAfterDeserialize = RequiredMethod("ISerializationCallbackReceiver", "OnAfterDeserialize");
    t.setupCoroutineInvokeMember = RequiredMethod("SetupCoroutine", "InvokeMember");
    t.setupCoroutineInvokeStatic = RequiredMethod("SetupCoroutine", "InvokeStatic");
    t.checkIsEditorScript = RequiredMethod("AttributeHelperEngine", "CheckIsEditorScript");
    t.extractStackTrace = RequiredMethod("StackTraceUtility", "ExtractStackTrace");
    t.extractStringFromExceptionInternal = RequiredMethod("StackTraceUtility", "ExtractStringFromExceptionInternal");
    t.postprocessStacktrace = RequiredMethod("StackTraceUtility", "PostprocessStacktrace");
    t.callLogCallback = RequiredMethod("Application", "CallLogCallback");
    t.getRequiredComponents = RequiredMethod("AttributeHelperEngine", "GetRequiredComponents");
    t.getParentTypeDisallowingMultipleInclusion =
        RequiredMethod("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion");
    // Without the gui module these slots may hold the null method and no error is logged, so GUI
    // code can't take them for granted.
    t.beginGUI = RequiredMethodOf("gui", "GUIUtility", "BeginGUI");
    t.endGUI = RequiredMethodOf("gui", "GUIUtility", "EndGUI");
    t.forgetGUILayoutCache = RequiredMethodOf("gui", "GUILayoutUtility", "ForgetInstance");
    t.callGUIWindowDelegate = RequiredMethodOf("gui", "GUI", "CallWindowDelegate");
    t.makeMasterEventCurrent = RequiredMethodOf("gui", "Event", "Internal_MakeMasterEventCurrent");
    // Goes by a module key of its own, so it can be absent while the gui methods are present, and
    // the other way round.
    t.doSendMouseEvents = RequiredMethodOf("mouseevents", "SendMouseEvents", "DoSendMouseEvents");
    t.setProjectFolder = RequiredMethod("StackTraceUtility", "SetProjectFolder");
    t.recreateDisplayList = RequiredMethod("Display", "RecreateDisplayList");
    t.fireDisplaysUpdated = RequiredMethod("Display", "FireDisplaysUpdated");

    // Interface declarations again, so these three also need resolving against the object's class
    // before a call.
    t.iEnumeratorMoveNext = FindRequiredMethod(kCoreLibrary, "System.Collections", "IEnumerator", "MoveNext");
    // A C# property getter is compiled to a method with the prefix get_, so searching for
    // "Current" would find no method. The non-generic getter returns object, which means value
    // types arrive boxed.
    t.iEnumeratorCurrent = FindRequiredMethod(kCoreLibrary, "System.Collections", "IEnumerator", "get_Current");
    // The non-generic IEnumerator doesn't extend IDisposable, so an enumerator has to be checked
    // for the interface before Dispose is called on it.
    t.iDisposableDispose = FindRequiredMethod(kCoreLibrary, "System", "IDisposable", "Dispose");

    // The ad methods are optional like their two classes: a build without them leaves null methods
    // and no log entry.
    t.fireBannerWasClicked = OptionalMethod("ADBannerView", "FireBannerWasClicked");
    t.fireBannerWasLoaded = OptionalMethod("ADBannerView", "FireBannerWasLoaded");
    t.fireInterstitialWasLoaded = OptionalMethod("ADInterstitialAd", "FireInterstitialWasLoaded");
}
