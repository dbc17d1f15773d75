// Engine messages: the descriptor of each named message, the data sent with it,
// and the descriptors of every message the engine declares.
#pragma once

#include <cstdint>

// Parameter codes above any class ID.
enum MessageParameterType : int
{
    kMessageParamNone = 0,
    kMessageParamInt = 100000,
    kMessageParamBool = 100001,
    kMessageParamFloat = 100002,
    kMessageParamScriptObject = 100003, // carried in MessageArgs::scriptObject
    kMessageParamCollision = 100004,    // 3D collision record
    kMessageParamVelocity = 100005,     // three floats
    kMessageParamRootMotion = 100006,
    kMessageParamCollision2D = 100007,
};

// Option bits of a descriptor.
enum MessageOptions : int
{
    kSendToScripts = 1,              // delivered to script components
    kDontSendToBehaviours = 2,       // not part of the dispatch table; gets no number
    kSendToScriptsOnlyIfEnabled = 4, // not delivered to disabled script components
};

// One named message. Constructed statically; construction appends it to the
// global descriptor list in order. The number is -1 until the table numbers it.
class MessageDescriptor
{
public:
    MessageDescriptor(const char* name, int parameterType, int options, const char* scriptParameterName = nullptr);
    MessageDescriptor() = default;

    const char* name = "";
    const char* scriptParameterName = nullptr;
    int messageID = -1;
    int parameterType = 0;
    int options = 0;
};

// The data sent with a message. An empty record is all zero.
struct MessageArgs
{
    int parameterType = 0; // 0: no data
    intptr_t data = 0;     // integer or pointer, meaning given by the type
    intptr_t scriptObject = 0;

    static MessageArgs Int(int value)
    {
        MessageArgs a;
        a.parameterType = kMessageParamInt;
        a.data = value;
        return a;
    }
    static MessageArgs Bool(bool value)
    {
        MessageArgs a;
        a.parameterType = kMessageParamBool;
        a.data = value ? 1 : 0;
        return a;
    }
    static MessageArgs Pointer(int type, const void* p)
    {
        MessageArgs a;
        a.parameterType = type;
        a.data = reinterpret_cast<intptr_t>(p);
        return a;
    }
};

// The global descriptor list, in construction order.
struct MessageDescriptorNode
{
    MessageDescriptor* descriptor;
    MessageDescriptorNode* next;
};
MessageDescriptorNode* GetMessageDescriptorList();
// Frees the list's nodes at shutdown (the descriptors are static).
void DestroyMessageDescriptorList();

// The engine's messages, in declaration order.
extern MessageDescriptor kOnTriggerEnter;
extern MessageDescriptor kOnTriggerExit;
extern MessageDescriptor kOnTriggerStay;
extern MessageDescriptor kOnCollisionEnter;
extern MessageDescriptor kOnCollisionExit;
extern MessageDescriptor kOnCollisionStay;
extern MessageDescriptor kOnCollisionEnter2D;
extern MessageDescriptor kOnCollisionExit2D;
extern MessageDescriptor kOnCollisionStay2D;
extern MessageDescriptor kOnTriggerEnter2D;
extern MessageDescriptor kOnTriggerExit2D;
extern MessageDescriptor kOnTriggerStay2D;
extern MessageDescriptor kOnJointBreak;
extern MessageDescriptor kOnTransformChanged;
extern MessageDescriptor kOnBeforeTransformParentChanged;
extern MessageDescriptor kOnTransformParentChanged;
extern MessageDescriptor kOnTransformChildrenChanged;
extern MessageDescriptor kOnParticleCollision;
extern MessageDescriptor kOnDidModifyMeshValidity;
extern MessageDescriptor kOnDidModifyMeshDelete;
extern MessageDescriptor kOnDidModifyMeshBounds;
extern MessageDescriptor kOnDidModifyMesh;
extern MessageDescriptor kOnLayersChanged;
extern MessageDescriptor kOnDestroyedComponent;
extern MessageDescriptor kOnDidAddComponent;
extern MessageDescriptor kOnBecameVisible;
extern MessageDescriptor kOnBecameInvisible;
extern MessageDescriptor kOnWillRenderObject;
extern MessageDescriptor kOnPreCull;
extern MessageDescriptor kOnPostRender;
extern MessageDescriptor kOnPreRender;
extern MessageDescriptor kOnControllerColliderHit;
extern MessageDescriptor kOnAnimatorMove;
extern MessageDescriptor kOnAnimatorMoveBuiltin;
extern MessageDescriptor kOnAnimatorIK;
extern MessageDescriptor kForceRecreateCollider;
extern MessageDescriptor kRecreateRigidBodyDependencies2D;
extern MessageDescriptor kOnServerInitialized;
extern MessageDescriptor kOnPlayerConnected;
extern MessageDescriptor kOnConnectedToServer;
extern MessageDescriptor kOnPlayerDisconnected;
extern MessageDescriptor kOnDisconnectedFromServer;
extern MessageDescriptor kOnFailedToConnect;
extern MessageDescriptor kOnFailedToConnectToMasterServer;
extern MessageDescriptor kOnDisconnectedFromMasterServer;
extern MessageDescriptor kOnMasterServerEvent;
extern MessageDescriptor kOnLevelWasLoaded;
extern MessageDescriptor kOnApplicationPause;
extern MessageDescriptor kOnApplicationFocus;
extern MessageDescriptor kOnApplicationQuit;
extern MessageDescriptor kOnTerrainChanged;
extern MessageDescriptor kSetLightmapIndex;
extern MessageDescriptor kShiftLightmapIndex;
extern MessageDescriptor kOnDidModifyAnimatorController;
extern MessageDescriptor kOnDidModifyMotion;
extern MessageDescriptor kOnDidVelocityChange;
extern MessageDescriptor kOnDidModifyAvatar;
extern MessageDescriptor kOnRectTransformRemoved;
extern MessageDescriptor kOnRectTransformDimensionsChange;
extern MessageDescriptor kOnCanvasGroupChanged;
extern MessageDescriptor kOnCanvasHierarchyChanged;
