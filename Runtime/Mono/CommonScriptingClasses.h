// The managed classes and methods the engine uses all the time, looked up once by
// name after the script modules load and read directly from then on.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    // Engine module, namespace "NorvaEngine" unless noted; required.
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr component = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    ScriptingClassPtr rect = nullptr;
    ScriptingClassPtr rectOffset = nullptr;
    ScriptingClassPtr quaternion = nullptr;
    ScriptingClassPtr matrix4x4 = nullptr;
    ScriptingClassPtr bounds = nullptr;
    ScriptingClassPtr resolution = nullptr;
    ScriptingClassPtr particle = nullptr;
    ScriptingClassPtr color = nullptr;
    ScriptingClassPtr color32 = nullptr;
    ScriptingClassPtr camera = nullptr;
    ScriptingClassPtr renderTexture = nullptr;
    ScriptingClassPtr layerMask = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr waitForSeconds = nullptr;
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    ScriptingClassPtr characterInfo = nullptr;
    ScriptingClassPtr assetBundleCreateRequest = nullptr;
    ScriptingClassPtr coroutine = nullptr;
    ScriptingClassPtr event = nullptr;
    ScriptingClassPtr engineObject = nullptr; // "Object"
    ScriptingClassPtr iSerializationCallbackReceiver = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingClassPtr textGenerator = nullptr;
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr keyframe = nullptr;
    ScriptingClassPtr boneWeight = nullptr;
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr assetBundleRequest = nullptr;
    ScriptingClassPtr resourceRequest = nullptr;
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingClassPtr cacheIndex = nullptr;
    ScriptingClassPtr guiEvent = nullptr; // "Event" again, a slot of its own
    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr gradientColorKey = nullptr;
    ScriptingClassPtr gradientAlphaKey = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animationInfo = nullptr;
    ScriptingClassPtr skeletonBone = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr uiVertex = nullptr;
    ScriptingClassPtr uiCharInfo = nullptr;
    ScriptingClassPtr uiLineInfo = nullptr;
    // Namespace "NorvaEngine.SocialPlatforms.GameCenter".
    ScriptingClassPtr gameCenterPlatform = nullptr;
    ScriptingClassPtr gcScoreData = nullptr;
    ScriptingClassPtr gcAchievementData = nullptr;
    ScriptingClassPtr gcAchievementDescriptionData = nullptr;
    ScriptingClassPtr gcUserProfileData = nullptr;
    ScriptingClassPtr display = nullptr;

    // Engine module, optional: a module left out of the build leaves its slots null.
    ScriptingClassPtr raycastHit = nullptr;
    ScriptingClassPtr raycastHit2D = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr collider = nullptr;
    ScriptingClassPtr www = nullptr;
    ScriptingClassPtr mesh = nullptr;
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    ScriptingClassPtr controllerColliderHit = nullptr;
    ScriptingClassPtr collision2D = nullptr;
    ScriptingClassPtr contactPoint2D = nullptr;
    ScriptingClassPtr rpc = nullptr;
    ScriptingClassPtr hostData = nullptr;
    ScriptingClassPtr bitStream = nullptr;
    ScriptingClassPtr networkPlayer = nullptr;
    ScriptingClassPtr networkViewID = nullptr;
    ScriptingClassPtr networkMessageInfo = nullptr;
    ScriptingClassPtr terrain = nullptr;
    ScriptingClassPtr detailPrototype = nullptr;
    ScriptingClassPtr treePrototype = nullptr;
    ScriptingClassPtr treeInstance = nullptr;
    ScriptingClassPtr splatPrototype = nullptr;
    ScriptingClassPtr cachedFile = nullptr;
    ScriptingClassPtr imageEffectOpaque = nullptr;
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr;
    ScriptingClassPtr proceduralPropertyDescription = nullptr;
    ScriptingClassPtr webCamDevice = nullptr;
    ScriptingClassPtr adBannerView = nullptr;
    ScriptingClassPtr adInterstitialAd = nullptr;
    ScriptingClassPtr localNotification = nullptr;
    ScriptingClassPtr remoteNotification = nullptr;

    // Engine module through the host's lookup, which reports a missing class itself.
    ScriptingClassPtr hideInInspector = nullptr;
    ScriptingClassPtr formerlySerializedAsAttribute = nullptr; // namespace "NorvaEngine.Serialization"
    ScriptingClassPtr serializePrivateVariables = nullptr;

    // Class library, required.
    ScriptingClassPtr iEnumerator = nullptr; // "System.Collections"
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uInt16 = nullptr;
    ScriptingClassPtr uInt32 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr byte = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr floatSingle = nullptr; // "Single"
    ScriptingClassPtr floatDouble = nullptr; // "Double"

    // From the runtime.
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr floatSingleArray = nullptr; // float[]

    // Engine module methods, required; any parameter count, base classes searched too.
    ScriptingMethod fontInvokeTextureRebuilt; // Font.InvokeTextureRebuilt_Internal
    ScriptingMethod onBeforeSerialize;        // ISerializationCallbackReceiver
    ScriptingMethod onAfterDeserialize;
    ScriptingMethod setupCoroutineInvokeMember; // SetupCoroutine.InvokeMember
    ScriptingMethod setupCoroutineInvokeStatic;
    ScriptingMethod checkIsEditorScript; // AttributeHelperEngine
    ScriptingMethod extractStackTrace;   // StackTraceUtility
    ScriptingMethod extractStringFromExceptionInternal;
    ScriptingMethod postprocessStacktrace;
    ScriptingMethod callLogCallback;       // Application
    ScriptingMethod getRequiredComponents; // AttributeHelperEngine
    ScriptingMethod getParentTypeDisallowingMultipleInclusion;
    ScriptingMethod beginGUI; // GUIUtility
    ScriptingMethod endGUI;
    ScriptingMethod forgetGUILayoutCache;   // GUILayoutUtility.ForgetInstance
    ScriptingMethod callGUIWindowDelegate;  // GUI.CallWindowDelegate
    ScriptingMethod makeMasterEventCurrent; // Event.Internal_MakeMasterEventCurrent
    ScriptingMethod doSendMouseEvents;      // SendMouseEvents
    ScriptingMethod setProjectFolder;       // StackTraceUtility
    ScriptingMethod recreateDisplayList;    // Display
    ScriptingMethod fireDisplaysUpdated;

    // Class library methods, required.
    ScriptingMethod iEnumeratorMoveNext;
    ScriptingMethod iEnumeratorCurrent; // get_Current
    ScriptingMethod iDisposableDispose;

    // Engine module methods, optional.
    ScriptingMethod fireBannerWasClicked; // ADBannerView
    ScriptingMethod fireBannerWasLoaded;
    ScriptingMethod fireInterstitialWasLoaded; // ADInterstitialAd
};

void FillCommonScriptingClasses(CommonScriptingClasses& table);
void ClearCommonScriptingClasses(CommonScriptingClasses& table);

// Class by assembly file name, namespace and name; logs "Unable to find type ..." when missing.
ScriptingClassPtr FindRequiredClass(const char* assembly, const char* nameSpace, const char* name);
// Logs "Unable to find method ..." when missing; the null method then.
ScriptingMethod FindRequiredMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
// No message; filter bit 8 keeps the search to the class itself.
ScriptingMethod FindMethodByNames(const char* assembly, const char* nameSpace, const char* className, const char* methodName,
                                  int filter);
