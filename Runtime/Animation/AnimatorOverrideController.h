// AnimatorOverrideController (class 221): plays another controller's state
// machine with some of its clips replaced. It borrows the wrapped controller's
// constant and table of strings, keeps (original, override) clip pairs, and
// builds its own animation set from the wrapped clip list with the
// replacements applied, on first request after every release.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Animation/RuntimeAnimatorController.h"

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip; // none: no replacement

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    DECLARE_ENGINE_CLASS(AnimatorOverrideController, RuntimeAnimatorController)

public:
    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;

    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const kinemo::ControllerConstant* GetControllerConstant() override;
    AnimationSetBindings* GetAnimationSet() override;
    // The wrapped list with each resolving override in its original's place.
    ClipList GetAnimationClips() override;
    std::string LookupString(uint32_t id) override;
    // The wrapped list with each entry's override as stored, resolving or not.
    ClipList GetClipsToLink() override;

    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }
    // Refused with an error, the old controller kept, for an object that is
    // not a controller or a chain of controllers leading back to this one.
    void SetController(PPtr<RuntimeAnimatorController> controller);
    ClipList GetOriginalClips();
    ClipList GetOverrideClips() { return GetClipsToLink(); }
    // By the name of the first original clip that has it: the entry's
    // override as stored, or in effective mode what plays.
    PPtr<AnimationClip> GetClipByName(const std::string& name, bool effective);
    PPtr<AnimationClip> GetClip(PPtr<AnimationClip> original, bool effective);
    void SetClipByName(const std::string& name, PPtr<AnimationClip> clip);
    void SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> clip);
    const std::vector<AnimationClipOverride>& GetClips() const { return m_Clips; }

    void BuildAnimationSet();
    void ReleaseAnimationSet();

private:
    RuntimeAnimatorController* Wrapped() const { return m_Controller; }
    // A message from the wrapped controller or a clip: the users are told
    // (once, however the chain of controllers turns) before the set goes.
    void OnSourceChanged();
    void Changed();
    const AnimationClipOverride* FindEntry(PPtr<AnimationClip> original) const;
    PPtr<AnimationClip> FindOriginalByName(const std::string& name);
    void LinkToController();

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;
    AnimationSetBindings* m_AnimationSet = nullptr;
    ObjectUserNode m_ControllerLink;
    bool m_Telling = false;
};
