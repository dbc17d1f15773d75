// RuntimeAnimatorController (class 93, abstract): what an animator plays. It
// hands out a compiled controller constant, the animation set built from its
// clips, its clip list and its table of strings. Animators and wrapping
// controllers link into its user list; its dependency list holds one node in
// the user list of every clip it plays, so a clip's change reaches it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Kinemo/ControllerConstant.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/UserList.h"
#include "Runtime/Serialization/TransferBase.h"

struct AnimationSetBindings;

class RuntimeAnimatorController : public NamedObject
{
    DECLARE_ENGINE_CLASS(RuntimeAnimatorController, NamedObject)

public:
    typedef std::vector<PPtr<AnimationClip>> ClipList;

    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }
    ~RuntimeAnimatorController() override;

    DECLARE_OBJECT_SERIALIZE()

    virtual const kinemo::ControllerConstant* GetControllerConstant() = 0;
    virtual AnimationSetBindings* GetAnimationSet() = 0;
    virtual ClipList GetAnimationClips() = 0;
    // "" for an ID the table does not hold.
    virtual std::string LookupString(uint32_t id) = 0;
    // One dependency node in the user list of each clip that resolves.
    virtual void LinkClipDependencies();
    virtual ClipList GetClipsToLink() = 0;

    void NotifyUsers(const MessageDescriptor& message);
    ObjectUserList& GetUsers() { return m_Users; }

protected:
    // Said to the users first when the controller goes (its memory still whole),
    // then again with the dependencies unlinked.
    void UnlinkAll();

private:
    ObjectUserList m_Users;
    std::vector<std::unique_ptr<ObjectUserNode>> m_Dependencies;
};
