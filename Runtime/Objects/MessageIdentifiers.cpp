// The engine's message descriptors and the global list they join at construction.
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
// Defines the message descriptors and chains them into one global list while static objects are
// constructed. Each constructor appends a node that points back at its descriptor;
// AssignMessageNumbers later walks the list and writes the numbers into the descriptors. Both
// pointers start as constant null, which is in place before any constructor runs, so descriptors
// in other source files can join in whatever order those files are initialised.
MessageDescriptorNode* g_DescriptorListHead = nullptr;
MessageDescriptorNode* g_DescriptorListTail = nullptr;
}

// The number stays -1 until AssignMessageNumbers runs; sending or registering with the descriptor
// before that does nothing. The list keeps the address of this object, so a descriptor has to live
// as long as the list is used.
MessageDescriptor::MessageDescriptor(const char* name_, int parameterType_, int options_, const char* scriptParameterName_)
    : name(name_)
    , scriptParameterName(scriptParameterName_)
    , messageID(-1)
    , parameterType(parameterType_)
    , options(options_)
{
    // The node is raw memory without a constructor call, so both fields are set by hand.
    MessageDescriptorNode* node = static_cast<MessageDescriptorNode*>(NORVA_MALLOC(kMemPermanent, sizeof(MessageDescriptorNode)));
    node->descriptor = this;
    node->next = nullptr;
    // The tail pointer makes appending a single step and keeps construction order. That order
    // decides which of two definitions with the same name is kept.
    if (g_DescriptorListTail != nullptr)
        g_DescriptorListTail->next = node;
    else
        g_DescriptorListHead = node;
    g_DescriptorListTail = node;
}

MessageDescriptorNode* GetMessageDescriptorList() { return g_DescriptorListHead; }

// Frees the nodes only. The descriptors are static objects and keep the numbers they were given,
// but a later numbering would find an empty list.
void DestroyMessageDescriptorList()
{
    MessageDescriptorNode* node = g_DescriptorListHead;
    while (node != nullptr)
    {
        // The link has to be read before its node is freed.
        MessageDescriptorNode* next = node->next;
        NORVA_FREE(kMemPermanent, node);
        node = next;
    }
    g_DescriptorListHead = nullptr;
    g_DescriptorListTail = nullptr;
}

// Declaration order is the list order; numbering sorts by name.
MessageDescriptor kOnTriggerEnter("OnTriggerEnter", 56, kSendToScripts);
// A native callback for this message must be registered with type 56 or 0. Any other type makes
// BuildMessageDispatchTable report an error and leave the message off for that class.
MessageDescriptor kOnTriggerExit("OnTriggerExit", 56, kSendToScripts);
MessageDescriptor kOnTriggerStay("OnTriggerStay", 56, kSendToScripts);
MessageDescriptor kOnCollisionEnter("OnCollisionEnter", kMessageParamCollision, kSendToScripts);
MessageDescriptor kOnCollisionExit("OnCollisionExit", kMessageParamCollision, kSendToScripts);
MessageDescriptor kOnCollisionStay("OnCollisionStay", kMessageParamCollision, kSendToScripts);
// The 2D messages have names and parameter types of their own, so they get separate numbers, and a
// callback for OnCollisionEnter does not receive them.
MessageDescriptor kOnCollisionEnter2D("OnCollisionEnter2D", kMessageParamCollision2D, kSendToScripts);
MessageDescriptor kOnCollisionExit2D("OnCollisionExit2D", kMessageParamCollision2D, kSendToScripts);
MessageDescriptor kOnCollisionStay2D("OnCollisionStay2D", kMessageParamCollision2D, kSendToScripts);
MessageDescriptor kOnTriggerEnter2D("OnTriggerEnter2D", 53, kSendToScripts);
MessageDescriptor kOnTriggerExit2D("OnTriggerExit2D", 53, kSendToScripts);
MessageDescriptor kOnTriggerStay2D("OnTriggerStay2D", 53, kSendToScripts);
MessageDescriptor kOnJointBreak("OnJointBreak", kMessageParamFloat, kSendToScripts);
// With options 0 a general handler does not count as handling the message; only classes with a
// registered or inherited callback receive it.
MessageDescriptor kOnTransformChanged("OnTransformChanged", kMessageParamInt, 0);
MessageDescriptor kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", kMessageParamNone, kSendToScripts);
MessageDescriptor kOnTransformParentChanged("OnTransformParentChanged", kMessageParamNone, kSendToScripts);
MessageDescriptor kOnTransformChildrenChanged("OnTransformChildrenChanged", kMessageParamNone, kSendToScripts);
MessageDescriptor kOnParticleCollision("OnParticleCollision", 1, kSendToScripts);
MessageDescriptor kOnDidModifyMeshValidity("OnDidModifyMeshValidity", kMessageParamNone, 0);
// Unlike the other mesh messages here, this one carries a parameter, so its callbacks are checked
// against type 43.
MessageDescriptor kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 43, 0);
MessageDescriptor kOnDidModifyMeshBounds("OnDidModifyMeshBounds", kMessageParamNone, 0);
MessageDescriptor kOnDidModifyMesh("OnDidModifyMesh", kMessageParamNone, 0);
MessageDescriptor kOnLayersChanged("OnLayersChanged", kMessageParamNone, 0);
// The flag keeps this message out of the numbering. Its number stays -1, and SendMessageToObject
// returns without delivering it.
MessageDescriptor kOnDestroyedComponent("OnDestroyedComponent", kMessageParamNone, kDontSendToBehaviours);
MessageDescriptor kOnDidAddComponent("OnDidAddComponent", 2, 0);
MessageDescriptor kOnBecameVisible("OnBecameVisible", kMessageParamNone, kSendToScripts);
MessageDescriptor kOnBecameInvisible("OnBecameInvisible", kMessageParamNone, kSendToScripts);
// The dispatch table tests only kSendToScripts. It does not look at kSendToScriptsOnlyIfEnabled,
// so a set bit says nothing about whether the receiver is enabled.
MessageDescriptor kOnWillRenderObject("OnWillRenderObject", kMessageParamNone, kSendToScripts | kSendToScriptsOnlyIfEnabled);
MessageDescriptor kOnPreCull("OnPreCull", kMessageParamNone, kSendToScripts | kSendToScriptsOnlyIfEnabled);
MessageDescriptor kOnPostRender("OnPostRender", kMessageParamNone, kSendToScripts | kSendToScriptsOnlyIfEnabled);
MessageDescriptor kOnPreRender("OnPreRender", kMessageParamNone, kSendToScripts | kSendToScriptsOnlyIfEnabled);
MessageDescriptor kOnControllerColliderHit("OnControllerColliderHit", kMessageParamScriptObject, kSendToScripts);
MessageDescriptor kOnAnimatorMove("OnAnimatorMove", kMessageParamNone, kSendToScripts | kSendToScriptsOnlyIfEnabled);
// A message apart from OnAnimatorMove, with its own number and parameter type. Having no script
// flag, it goes only to classes with a callback for it.
MessageDescriptor kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", kMessageParamRootMotion, 0);
MessageDescriptor kOnAnimatorIK("OnAnimatorIK", kMessageParamInt, kSendToScripts | kSendToScriptsOnlyIfEnabled);
// Numbers follow the names and not this order: of the names in this list, this one sorts first,
// ahead of those starting with On.
MessageDescriptor kForceRecreateCollider("ForceRecreateCollider", kMessageParamNone, 0);
MessageDescriptor kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", 50, 0);
// The script parameter name is part of the definition. A second OnServerInitialized with the same
// int type but another name, or none, is reported as a conflict; equal text in a different string
// passes.
MessageDescriptor kOnServerInitialized("OnServerInitialized", kMessageParamInt, kSendToScripts, "NetworkPlayer");
MessageDescriptor kOnPlayerConnected("OnPlayerConnected", kMessageParamInt, kSendToScripts, "NetworkPlayer");
MessageDescriptor kOnConnectedToServer("OnConnectedToServer", kMessageParamNone, kSendToScripts);
MessageDescriptor kOnPlayerDisconnected("OnPlayerDisconnected", kMessageParamInt, kSendToScripts, "NetworkPlayer");
MessageDescriptor kOnDisconnectedFromServer("OnDisconnectedFromServer", kMessageParamInt, kSendToScripts, "NetworkDisconnection");
MessageDescriptor kOnFailedToConnect("OnFailedToConnect", kMessageParamInt, kSendToScripts, "NetworkConnectionError");
MessageDescriptor kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", kMessageParamInt, kSendToScripts,
                                                   "NetworkConnectionError");
MessageDescriptor kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kMessageParamInt, kSendToScripts,
                                                  "NetworkDisconnection");
MessageDescriptor kOnMasterServerEvent("OnMasterServerEvent", kMessageParamInt, kSendToScripts, "MasterServerEvent");
MessageDescriptor kOnLevelWasLoaded("OnLevelWasLoaded", kMessageParamInt, kSendToScripts);
MessageDescriptor kOnApplicationPause("OnApplicationPause", kMessageParamBool, kSendToScripts);
MessageDescriptor kOnApplicationFocus("OnApplicationFocus", kMessageParamBool, kSendToScripts);
MessageDescriptor kOnApplicationQuit("OnApplicationQuit", kMessageParamNone, kSendToScripts);
MessageDescriptor kOnTerrainChanged("OnTerrainChanged", kMessageParamInt, kSendToScripts, "TerrainChangedFlags");
MessageDescriptor kSetLightmapIndex("SetLightmapIndex", kMessageParamInt, kSendToScripts);
// Sorts last of the names here, after SetLightmapIndex, so it gets the highest number among them.
// Adding a message can shift the numbers of all names behind it, so take them from the descriptor
// and never store them as constants.
MessageDescriptor kShiftLightmapIndex("ShiftLightmapIndex", kMessageParamInt, kSendToScripts);
MessageDescriptor kOnDidModifyAnimatorController("OnDidModifyAnimatorController", kMessageParamNone, 0);
MessageDescriptor kOnDidModifyMotion("OnDidModifyMotion", kMessageParamNone, 0);
// Lacks kSendToScripts, the flag HasHandler asks for, so a general handler alone does not make a
// class receive it.
MessageDescriptor kOnDidVelocityChange("OnDidVelocityChange", kMessageParamVelocity, kSendToScriptsOnlyIfEnabled);
MessageDescriptor kOnDidModifyAvatar("OnDidModifyAvatar", kMessageParamNone, 0);
MessageDescriptor kOnRectTransformRemoved("OnRectTransformRemoved", kMessageParamNone, kSendToScripts);
MessageDescriptor kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", kMessageParamNone, kSendToScripts);
MessageDescriptor kOnCanvasGroupChanged("OnCanvasGroupChanged", kMessageParamNone, kSendToScripts);
// Has no script flag, unlike OnCanvasGroupChanged, so a class needs a callback of its own or an
// inherited one to receive it.
MessageDescriptor kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", kMessageParamNone, 0);
