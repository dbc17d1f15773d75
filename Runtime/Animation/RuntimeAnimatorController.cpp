// The controllers' shared part: the user list and the clip dependencies.
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialization/TransferImplementation.h"

RuntimeAnimatorController::~RuntimeAnimatorController() { UnlinkAll(); }

// Users are told first, while the list still holds them; clearing it earlier would leave nobody to
// receive the message.
void RuntimeAnimatorController::UnlinkAll()
{
    NotifyUsers(kOnDidModifyAnimatorController);
    m_Dependencies.clear();
    m_Users.Clear();
}

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void RuntimeAnimatorController::NotifyUsers(const MessageDescriptor& message) { SendMessageToUsers(m_Users, message); }

// Links this controller to each clip it uses, so a change to a clip can reach it. Old nodes are
// dropped first, which keeps repeated calls from piling up links.
void RuntimeAnimatorController::LinkClipDependencies()
{
    const ClipList clips = GetClipsToLink();
    m_Dependencies.clear();
    m_Dependencies.reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        // Each node is allocated on its own, so its address stays fixed while the clip's list
        // refers to it.
        m_Dependencies.push_back(std::make_unique<ObjectUserNode>(this));
        clip->GetUsers().PushBack(*m_Dependencies.back());
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)
INSTANTIATE_OBJECT_TRANSFER(RuntimeAnimatorController)
IMPLEMENT_ENGINE_CLASS(RuntimeAnimatorController)
