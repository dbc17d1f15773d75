// The override controller: the borrowed constant, the clip pairs, the set.
#include "Runtime/Animation/AnimatorOverrideController.h"

#include <algorithm>
#include <set>
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Wraps another controller, borrows its constant and strings, and swaps its clips by a list of
// pairs. The animation set is built on the first GetAnimationSet from that constant and the
// effective clips, and thrown away when the pairs, the wrapped controller or a source changes.
// m_ControllerLink sits in the wrapped controller's list of users, which is how its change
// messages get here. On a change, users are told before the set is freed, because they may still
// be bound to it.
AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode)
    , m_ControllerLink(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // Animators unbind before the set they were bound with goes.
    NotifyUsers(kOnDidModifyAnimatorController);
    ReleaseAnimationSet();
    // Taken out of the wrapped controller's list of users, so that no later message goes to a
    // destroyed object.
    m_ControllerLink.Unlink();
    m_Clips.clear();
}

void AnimatorOverrideController::InitializeClass()
{
    // A changed controller and a changed motion are handled alike, since the built set depends on
    // both.
    const MessageCallback changed = [](void* receiver, int, MessageArgs&) {
        static_cast<AnimatorOverrideController*>(receiver)->OnSourceChanged();
    };
    RegisterMessageCallback(kClassAnimatorOverrideController, kOnDidModifyAnimatorController, changed, 0);
    RegisterMessageCallback(kClassAnimatorOverrideController, kOnDidModifyMotion, changed, 0);
}

void AnimatorOverrideController::OnSourceChanged()
{
    // Telling the users can bring the same message back here. The nested call returns at once, and
    // the outer one frees the set when everyone has been told.
    if (m_Telling)
        return;
    m_Telling = true;
    NotifyUsers(kOnDidModifyAnimatorController);
    m_Telling = false;
    ReleaseAnimationSet();
}

void AnimatorOverrideController::Changed()
{
    // Animators unbind before the set they were bound with goes.
    NotifyUsers(kOnDidModifyAnimatorController);
    ReleaseAnimationSet();
}

void AnimatorOverrideController::LinkToController()
{
    // The link can sit in one list at a time, so it leaves the old one first. If the wrapped
    // controller does not resolve, it stays unlinked.
    m_ControllerLink.Unlink();
    if (RuntimeAnimatorController* wrapped = Wrapped())
        wrapped->GetUsers().PushBack(m_ControllerLink);
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Needs m_Controller as read from the file, so it cannot be done in the constructor.
    LinkToController();
    NotifyUsers(kOnDidModifyAnimatorController);
}

// The constant stays the wrapped controller's property and must not be freed or kept past a change
// of that controller. With nested overrides the call passes down the chain to the controller that
// has it.
const kinemo::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    RuntimeAnimatorController* wrapped = Wrapped();
    return wrapped != nullptr ? wrapped->GetControllerConstant() : nullptr;
}

std::string AnimatorOverrideController::LookupString(uint32_t id)
{
    RuntimeAnimatorController* wrapped = Wrapped();
    return wrapped != nullptr ? wrapped->LookupString(id) : std::string();
}

AnimationSetBindings* AnimatorOverrideController::GetAnimationSet()
{
    // Built on demand; without a constant the result stays null and the next call tries again.
    if (m_AnimationSet == nullptr)
        BuildAnimationSet();
    return m_AnimationSet;
}

void AnimatorOverrideController::ReleaseAnimationSet()
{
    DestroyAnimationSetBindings(m_AnimationSet);
    // The null makes the next GetAnimationSet build afresh. This method also runs when no set was
    // built, so the destroy call has to accept null.
    m_AnimationSet = nullptr;
}

void AnimatorOverrideController::BuildAnimationSet()
{
    ReleaseAnimationSet();
    const kinemo::ControllerConstant* constant = GetControllerConstant();
    if (constant == nullptr)
    {
        // Without a constant the pairs are dropped. Swapping with an empty vector also gives back
        // the storage, which clear() would keep.
        std::vector<AnimationClipOverride>().swap(m_Clips);
        return;
    }
    LinkClipDependencies();
    std::vector<AnimationClip*> clips;
    // One clip per original and in the same order, so an overridden clip takes the position of the
    // one it replaces.
    for (const PPtr<AnimationClip>& reference : GetAnimationClips())
        clips.push_back(reference);
    m_AnimationSet = BuildAnimationSetBindings(constant, clips);
}

RuntimeAnimatorController::ClipList AnimatorOverrideController::GetOriginalClips()
{
    RuntimeAnimatorController* wrapped = Wrapped();
    // If the wrapped controller is itself an override, its effective clips are the originals here,
    // so overrides stack.
    return wrapped != nullptr ? wrapped->GetAnimationClips() : ClipList();
}

const AnimationClipOverride* AnimatorOverrideController::FindEntry(PPtr<AnimationClip> original) const
{
    // Compares instance IDs without resolving, so a pair is found even when its clip is gone. The
    // pointer leads into m_Clips and does not outlive a change to that vector.
    for (const AnimationClipOverride& entry : m_Clips)
        if (entry.m_OriginalClip.GetInstanceID() == original.GetInstanceID())
            return &entry;
    return nullptr;
}

// The clips to play: an original gives way just when its override resolves. With originals A and B
// and the pairs A to X and B to a missing clip, the result is X and B.
RuntimeAnimatorController::ClipList AnimatorOverrideController::GetAnimationClips()
{
    ClipList clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* entry = FindEntry(clip))
            if (entry->m_OverrideClip.Resolve() != nullptr)
                clip = entry->m_OverrideClip;
    return clips;
}

// Differs from GetAnimationClips in taking the override even when it does not resolve: the same
// example gives X and the missing reference.
RuntimeAnimatorController::ClipList AnimatorOverrideController::GetClipsToLink()
{
    ClipList clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* entry = FindEntry(clip))
            clip = entry->m_OverrideClip;
    return clips;
}

void AnimatorOverrideController::SetController(PPtr<RuntimeAnimatorController> controller)
{
    if (controller.GetInstanceID() == m_Controller.GetInstanceID())
        return;
    // Instance ID 0 means unwrapping and skips both checks. A refused controller returns before
    // any member is touched.
    if (controller.GetInstanceID() != 0)
    {
        RuntimeAnimatorController* wrapped = controller.Resolve();
        // Each step of the chain is an override controller's wrapped one; a
        // chain that meets this controller again would pass messages round forever.
        std::set<Object*> seen;
        // The set of visited steps ends the walk if the chain loops somewhere without passing
        // through this controller. If A wraps B and B wraps C, then C asked to wrap A walks A, B,
        // C, meets itself and refuses.
        for (RuntimeAnimatorController* step = wrapped; step != nullptr && seen.insert(step).second;)
        {
            if (step == this)
            {
                ErrorStringObject("AnimatorOverrideController '" + std::string(GetName()) +
                                      "' cannot wrap a controller that leads back to it.",
                                  GetInstanceID());
                return;
            }
            // The class ID is tested before the cast; a controller of another class wraps nothing,
            // so the walk ends there.
            AnimatorOverrideController* inner =
                step->GetClassID() == kClassAnimatorOverrideController ? static_cast<AnimatorOverrideController*>(step) : nullptr;
            step = inner != nullptr ? inner->Wrapped() : nullptr;
        }
        if (wrapped == nullptr)
        {
            ErrorStringObject("AnimatorOverrideController '" + std::string(GetName()) +
                                  "' can only wrap a RuntimeAnimatorController.",
                              GetInstanceID());
            return;
        }
    }
    m_ControllerLink.Unlink();
    m_Controller = controller;
    LinkToController();
    Changed();
}

// The first resolving clip with the name wins, so of several originals with one name the later
// ones cannot be reached by name.
PPtr<AnimationClip> AnimatorOverrideController::FindOriginalByName(const std::string& name)
{
    for (const PPtr<AnimationClip>& reference : GetOriginalClips())
        if (AnimationClip* clip = reference.Resolve())
            if (name == clip->GetName())
                return reference;
    return PPtr<AnimationClip>();
}

PPtr<AnimationClip> AnimatorOverrideController::GetClipByName(const std::string& name, bool effective)
{
    const PPtr<AnimationClip> original = FindOriginalByName(name);
    if (original.GetInstanceID() == 0)
        return PPtr<AnimationClip>();
    const AnimationClipOverride* entry = FindEntry(original);
    // An original that has no pair gives an empty reference even with effective set; the fallback
    // to the original is for pairs whose override does not resolve.
    if (entry == nullptr)
        return PPtr<AnimationClip>();
    if (!effective)
        return entry->m_OverrideClip;
    return entry->m_OverrideClip.Resolve() != nullptr ? entry->m_OverrideClip : entry->m_OriginalClip;
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(PPtr<AnimationClip> original, bool effective)
{
    AnimationClip* clip = original.Resolve();
    // Goes by name, so for originals that share a name the answer is that of the first.
    return clip != nullptr ? GetClipByName(clip->GetName(), effective) : PPtr<AnimationClip>();
}

void AnimatorOverrideController::SetClipByName(const std::string& name, PPtr<AnimationClip> clip)
{
    const PPtr<AnimationClip> original = FindOriginalByName(name);
    if (original.GetInstanceID() == 0)
        return;
    auto entry = std::find_if(m_Clips.begin(), m_Clips.end(), [&](const AnimationClipOverride& e) {
        return e.m_OriginalClip.GetInstanceID() == original.GetInstanceID();
    });
    // Replacing an existing entry keeps one pair per original. An empty clip leaves the pair in
    // place with no override, and the original plays again.
    if (entry != m_Clips.end())
        entry->m_OverrideClip = clip;
    else
        m_Clips.push_back(AnimationClipOverride{original, clip});
    Changed();
}

void AnimatorOverrideController::SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> clip)
{
    if (AnimationClip* resolved = original.Resolve())
        SetClipByName(resolved->GetName(), clip);
}

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The wrapped controller and the pairs are what this class stores. The link is made again in
    // AwakeFromLoad and the set on demand.
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)
INSTANTIATE_OBJECT_TRANSFER(AnimatorOverrideController)
IMPLEMENT_ENGINE_CLASS(AnimatorOverrideController)
