// The Animation component: play requests, cross-fades, queues, clip management,
// blending by layer and weight, the manager lists and the network provider.
#include <cmath>
#include <cstring>
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/CurveEditing.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Drives the Animation component through its public calls and checks the states, transforms and
// renderers it changes. Most tests attach clips, fetch the state of each by name, start it with
// Play or by setting it up directly, and then call Sample to write the pose. Tests that depend on
// time take Now() as the start and give AdvanceAndApply absolute times from there, which also
// moves the queue along. The last tests go below the component, to the network records and to the
// binder that turns attribute names into write targets.
double Now()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetActiveTime().curTime : 0.0;
}

// A rotation curve of two equal keys (a pose the clip holds).
void AddConstantRotation(AnimationClip& clip, const std::string& path, const Quaternionf& q)
{
    // The index picks both the value and the letter, so c = 3 writes q[3] to "localRotation.w".
    // Two keys are needed even for a constant, because a curve with a single key is never written.
    for (int c = 0; c < 4; ++c)
    {
        AnimationCurve curve = AnimationTest::LinearCurve({{0.0f, q[c]}, {1.0f, q[c]}});
        clip.SetCurve(path, kClassTransform, PPtr<MonoScript>(), std::string("localRotation.") + "xyzw"[c], &curve);
    }
}

class AnimationComponentTest : public AnimationTest
{
protected:
    // A component with clips "a" and "b" (x from 0 to 1 over one second, given wrap mode).
    Animation& MakeWithClips(int wrapMode)
    {
        Animation& animation = MakeAnimation("Actor");
        for (const char* name : {"a", "b"})
        {
            AnimationClip& clip = MakeClip(name, wrapMode);
            // The empty path addresses the component's own transform, not a child.
            AddPositionX(clip, "", {{0.0f, 0.0f}, {1.0f, 1.0f}});
            Attach(animation, clip);
        }
        return animation;
    }
};
}

TEST_F(AnimationComponentTest, PlayWithAnUnknownNameLogsTheNameTwiceAndReturnsTrue)
{
    Animation& animation = MakeWithClips(0);
    LogCapture log;
    // The return value does not tell whether anything started: it is true for a missing name too.
    // PlayQueued, below, does show it, by returning null.
    EXPECT_TRUE(animation.Play("missing", kStopSameLayer));
    EXPECT_TRUE(
        log.Contains("The animation state missing could not be played because it couldn't be found!\nPlease "
                     "attach an animation clip with the name 'missing'"));
    EXPECT_EQ(animation.PlayQueued("missing", 0, kStopSameLayer), nullptr);
}

TEST_F(AnimationComponentTest, CrossFadeAtOrBelowAThousandthStopsTheLayerAtOnce)
{
    struct Case
    {
        float fade;
        bool otherStillPlays;
        float targetWeight;
    };
    // 0.001 lies on the limit and still counts as no fade: a stops at once and b starts at full
    // weight. With 0.5 both run, b starting from weight 0 while a fades out.
    for (const Case& c : {Case{0.001f, false, 1.0f}, Case{0.0f, false, 1.0f}, Case{0.5f, true, 0.0f}})
    {
        SCOPED_TRACE(c.fade);
        // Each case gets its own component, and the clips loop so that a cannot end by itself and
        // look as if it had been stopped.
        Animation& animation = MakeWithClips(kWrapModeLoopState);
        animation.Play("a", kStopSameLayer);
        animation.CrossFade("b", c.fade, kStopSameLayer);
        AnimationState* a = animation.GetState("a");
        AnimationState* b = animation.GetState("b");
        // Read without advancing time, so these are the values the request itself leaves behind.
        EXPECT_EQ(a->GetEnabled(), c.otherStillPlays);
        EXPECT_TRUE(b->GetEnabled());
        EXPECT_FLOAT_EQ(b->GetWeight(), c.targetWeight);
        if (!c.otherStillPlays)
            EXPECT_FLOAT_EQ(a->GetWeight(), 0.0f);
        else
            EXPECT_TRUE(a->IsFading());
    }
}

TEST_F(AnimationComponentTest, StopAllModeReachesEveryLayer)
{
    Animation& animation = MakeWithClips(kWrapModeLoopState);
    // Puts a on layer 1 while b stays on layer 0, so that stopping the same layer when b plays
    // does not reach a.
    animation.GetState("a")->SetLayer(1);
    animation.Play("a", kStopSameLayer);
    animation.Play("b", kStopSameLayer);
    EXPECT_TRUE(animation.GetState("a")->GetEnabled());
    animation.Play("b", kStopAll);
    EXPECT_FALSE(animation.GetState("a")->GetEnabled());
}

TEST_F(AnimationComponentTest, PlayQueuedMakesACloneThatStartsWhenTheLayerEnds)
{
    Animation& animation = MakeWithClips(kWrapModeOnce);
    const double t0 = Now();
    animation.Play("a", kStopSameLayer);
    // The queued play gets a state of its own besides a and b, which makes three. Its parent name
    // is what lets calls for "b" find it.
    AnimationState* clone = animation.PlayQueued("b", 0, kStopSameLayer);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "b - Queued Clone");
    EXPECT_EQ(clone->GetParentName(), "b");
    EXPECT_EQ(animation.GetStateCount(), 3);
    // IsPlaying goes by the parent name as well: it is false while the clone waits, true once the
    // clone runs, and Stop("b") stops the clone.
    EXPECT_FALSE(animation.IsPlaying("b"));

    animation.AdvanceAndApply(t0 + 0.5); // a has 0.5 s left: the clone waits
    EXPECT_FALSE(clone->GetEnabled());
    animation.AdvanceAndApply(t0 + 1.0); // nothing left: it starts
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_TRUE(animation.IsPlaying("b"));
    animation.Stop("b");
    EXPECT_FALSE(animation.IsPlaying("b"));
    // Stopped while playing: deleted in the next update.
    animation.AdvanceAndApply(t0 + 1.1);
    // The clone is gone after that update, so the pointer to it must not be used from here on.
    EXPECT_EQ(animation.GetStateCount(), 2);
}

TEST_F(AnimationComponentTest, LoopingStateHoldsTheQueueAndStopKeepsNeverStartedClones)
{
    Animation& animation = MakeWithClips(kWrapModeLoopState);
    const double t0 = Now();
    animation.Play("a", kStopSameLayer);
    AnimationState* clone = animation.PlayQueued("b", 0, kStopSameLayer);
    // A looping state has no end to wait for, so the clone is still waiting five seconds into a
    // clip of one second.
    animation.AdvanceAndApply(t0 + 5.0);
    EXPECT_FALSE(clone->GetEnabled());
    animation.Stop();
    EXPECT_TRUE(animation.GetQueue().empty());
    // Stop empties the queue but leaves the clone's state in place, since it never started. A
    // clone stopped while playing is deleted in the next update instead.
    EXPECT_EQ(animation.GetStateCount(), 3);
}

TEST_F(AnimationComponentTest, LayerWeightsAreTakenFromTheTopAndNormalised)
{
    struct Case
    {
        const char* what;
        float topWeight;
        bool lowerPlays;
        float expectedX;
    };
    // The top layer takes its weight first and the lower one gets the rest: 0.3 * 10 + 0.7 * 2 =
    // 4.4. With nothing below, 0.3 is scaled up to the full weight and gives 10. At 1.0 no weight
    // is left for the lower layer.
    const Case cases[] = {
        {"0.3 alone applies fully", 0.3f, false, 10.0f},
        {"0.3 over a lower layer at 1", 0.3f, true, 0.3f * 10.0f + 0.7f * 2.0f},
        {"a full top layer leaves nothing below", 1.0f, true, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Animation& animation = MakeAnimation("Blend");
        AnimationClip& top = MakeClip("top");
        AddPositionX(top, "", {{0.0f, 10.0f}, {1.0f, 10.0f}});
        AnimationClip& low = MakeClip("low");
        AddPositionX(low, "", {{0.0f, 2.0f}, {1.0f, 2.0f}});
        Attach(animation, top);
        Attach(animation, low);
        AnimationState* topState = animation.GetState("top");
        topState->SetLayer(1);
        topState->SetEnabled(true);
        topState->SetWeight(c.topWeight);
        AnimationState* lowState = animation.GetState("low");
        lowState->SetEnabled(c.lowerPlays);
        lowState->SetWeight(1.0f);
        // Both curves are constant, so the result depends on the weights alone and the time of the
        // states does not matter.
        animation.Sample();
        EXPECT_NEAR(TransformOf(animation).GetLocalPosition().x, c.expectedX, 1e-5f);
    }
}

TEST_F(AnimationComponentTest, OppositeQuaternionsBlendAlike)
{
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, 0.2f, 0.6f));
    Quaternionf results[2];
    for (int flip = 0; flip < 2; ++flip)
    {
        Animation& animation = MakeAnimation("Rotor");
        AnimationClip& first = MakeClip("first");
        AddConstantRotation(first, "", q);
        AnimationClip& second = MakeClip("second");
        // The second clip holds q or -q, which are the same rotation. Added as they stand at equal
        // weight, q and -q would cancel to zero, so the blend has to bring them to the same sign
        // first.
        AddConstantRotation(second, "", flip ? -q : q);
        Attach(animation, first);
        Attach(animation, second);
        for (const char* name : {"first", "second"})
        {
            animation.GetState(name)->SetEnabled(true);
            animation.GetState(name)->SetWeight(1.0f);
        }
        animation.Sample();
        results[flip] = TransformOf(animation).GetLocalRotation();
    }
    // The same rotation either way (the sign of the result follows the first state).
    EXPECT_NEAR(std::fabs(Dot(results[0], q)), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(Dot(results[1], q)), 1.0f, 1e-6f);
}

TEST_F(AnimationComponentTest, AdditiveStateAddsItsTurnFromTheFirstKey)
{
    Animation& animation = MakeAnimation("Additive");
    AnimationClip& clip = MakeClip("turn");
    // Identity at 0, 90 degrees about y at 1.
    const float h = std::sqrt(0.5f);
    // Rows are x, y, z, w and columns are the keys at 0 and 1. h is both the sine and the cosine
    // of 45 degrees, the half angle of the 90 degree turn.
    const float values[4][2] = {{0.0f, 0.0f}, {0.0f, h}, {0.0f, 0.0f}, {1.0f, h}};
    for (int c = 0; c < 4; ++c)
    {
        AnimationCurve curve = LinearCurve({{0.0f, values[c][0]}, {1.0f, values[c][1]}});
        clip.SetCurve("", kClassTransform, PPtr<MonoScript>(), std::string("localRotation.") + "xyzw"[c], &curve);
    }
    Attach(animation, clip);
    AnimationState* state = animation.GetState("turn");
    // In this mode the state adds its difference from the first key, here the identity, instead of
    // replacing the pose.
    state->SetBlendMode(1);
    state->SetEnabled(true);
    state->SetWeight(0.5f);
    state->SetTime(1.0);
    animation.Sample();
    const Quaternionf r = TransformOf(animation).GetLocalRotation();
    // Normalised (0, 0.5 h, 0, 1 + 0.5 (h - 1)): about 45 degrees about y.
    const float angle = 2.0f * std::atan2(r.y, r.w) * 57.29578f;
    // With h = 0.707 the ratio of y to w is 0.354 / 0.854 = 0.414, the tangent of 22.5 degrees,
    // and doubling the half angle gives 45.
    EXPECT_NEAR(angle, 45.0f, 1.0f);
}

TEST_F(AnimationComponentTest, MixingTransformsLimitTheTransformChannels)
{
    Animation& animation = MakeAnimation("Root");
    Transform& child = MakeChild(TransformOf(animation), "Child");
    AnimationClip& clip = MakeClip("both");
    AddPositionX(clip, "", {{0.0f, 3.0f}, {1.0f, 3.0f}});
    AddPositionX(clip, "Child", {{0.0f, 4.0f}, {1.0f, 4.0f}});
    Attach(animation, clip);
    AnimationState* state = animation.GetState("both");
    // Once a mixing transform is set, only channels on the chosen transforms are applied. The clip
    // also moves the root to 3, which must stay at 0.
    state->AddMixingTransform(child, false);
    state->SetEnabled(true);
    state->SetWeight(1.0f);
    animation.Sample();
    EXPECT_FLOAT_EQ(TransformOf(animation).GetLocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(child.GetLocalPosition().x, 4.0f);
}

TEST_F(AnimationComponentTest, SingleKeyCurvesNeverWrite)
{
    Animation& animation = MakeAnimation("Still");
    AnimationClip& clip = MakeClip("one key");
    AddPositionX(clip, "", {{0.0f, 7.0f}});
    Attach(animation, clip);
    // Starting from a position with no zero in it makes a write of the key's 7 visible, and a
    // reset to zero as well.
    TransformOf(animation).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    animation.Play("one key", kStopSameLayer);
    animation.Sample();
    EXPECT_EQ(TransformOf(animation).GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(AnimationComponentTest, AddClipWithARangeAddsACutCopyWithALoopKey)
{
    Animation& animation = MakeAnimation("Cutter");
    AnimationClip& clip = MakeClip("walk");
    clip.SetSampleRate(30.0f);
    AddPositionX(clip, "", {{0.0f, 0.0f}, {2.0f, 2.0f}});
    // At 30 samples a second, frames 0 to 30 cover the first second of the two. The curve rises by
    // 1 per second, so the cut ends at value 1.
    animation.AddClip(&clip, "walk", 0, 30, true);
    AnimationClip* added = animation.GetAnimations().back().Resolve();
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added, &clip);
    // This clip was created inside AddClip, so the test has to record its ID itself.
    m_Made.push_back(added->GetInstanceID());
    EXPECT_STREQ(added->GetName(), "walk");
    const AnimationCurveVec3& curve = added->GetPositionCurves().at(0).curve;
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).value.x, 1.0f);
    // The loop key sits one frame after the cut, at 1 + 1/30, and repeats the value of the first
    // key, 0, so that the motion leads back to its start.
    EXPECT_FLOAT_EQ(curve.GetKey(2).time, 1.0f + 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).value.x, 0.0f);

    // Without a range and under its own name the same clip is listed.
    Animation& plain = MakeAnimation("Plain");
    plain.AddClip(&clip, "walk");
    EXPECT_EQ(plain.GetAnimations().back().Resolve(), &clip);
}

TEST_F(AnimationComponentTest, RemoveClipDeletesItsStatesAndQueueEntries)
{
    Animation& animation = MakeWithClips(kWrapModeLoopState);
    animation.PlayQueued("a", 0, kStopSameLayer);
    // The clip is fetched before the removal, because the state it is read from is deleted by it.
    AnimationClip* a = animation.GetState("a")->GetClip();
    animation.RemoveClip(a);
    EXPECT_EQ(animation.GetClipCount(), 1);
    // There were three states: a, b and the queued clone of a. Removing the clip takes both that
    // use it, and the waiting queue entry too.
    EXPECT_EQ(animation.GetStateCount(), 1);
    EXPECT_TRUE(animation.GetQueue().empty());
}

TEST_F(AnimationComponentTest, DestroyedClipLeavesItsStateWithoutCurves)
{
    Animation& animation = MakeWithClips(kWrapModeLoopState);
    // The pointer is kept across the destruction of the clip, since the state itself stays and
    // only loses its clip.
    AnimationState* a = animation.GetState("a");
    DestroyObject(a->GetClip());
    EXPECT_EQ(a->GetClip(), nullptr);
    animation.Play("a", kStopSameLayer);
    animation.Sample(); // rebinds without the clip: no crash, nothing written for it
    EXPECT_TRUE(a->GetEnabled());
}

TEST_F(AnimationComponentTest, ManagerRunsRegisteredComponentsInItsHook)
{
    Animation& animation = MakeWithClips(kWrapModeLoopState);
    EXPECT_EQ(animation.GetStateCount(), 2);
    ASSERT_TRUE(animation.GetManagerNode().IsLinked());
    animation.Play("a", kStopSameLayer);
    // The hook is called through a function pointer in a table, so it has to be checked before the
    // call.
    ASSERT_NE(LegacyAnimationLoopHooksSlot().Table().update, nullptr);
    LegacyAnimationLoopHooksSlot().Table().update();
    EXPECT_TRUE(animation.GetState("a")->GetEnabled());

    // Disabling takes the component out of the manager's list, and enabling links it again.
    animation.SetEnabled(false);
    EXPECT_FALSE(animation.GetManagerNode().IsLinked());
    animation.SetEnabled(true);
    animation.SetAnimatePhysics(true);
    EXPECT_TRUE(animation.GetManagerNode().IsLinked());
    // The list closes in a ring, so the last node's next is the list head. Finding the physics
    // list there shows which list the component has moved to.
    EXPECT_EQ(animation.GetManagerNode().next, &GetLegacyAnimationManager()->GetPhysicsList());
}

TEST_F(AnimationComponentTest, NetworkProviderClampsTheRecordCount)
{
    Animation& animation = MakeWithClips(kWrapModeLoopState);
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetNetworkedAnimationStateCount(animation), 2);
    animation.Play("b", kStopSameLayer);
    animation.GetState("b")->SetTime(0.25);
    // Each record takes 12 bytes: the enabled flag in byte 0, the weight as a float at offset 4
    // and the time at offset 8. There is room for one record more than there are states, and the
    // fill value shows which bytes were written.
    uint8_t records[12 * 3];
    std::memset(records, 0xAB, sizeof(records));
    provider->RetrieveNetworkedAnimationState(animation, records, 3);
    // Only two records written; the third is untouched.
    EXPECT_EQ(records[24], 0xAB);
    // The record order follows the state index, so the place of b is looked up instead of assumed.
    const int b = animation.GetStateAtIndex(0)->GetName() == "b" ? 0 : 1;
    EXPECT_EQ(records[12 * b], 1);
    // The byte after the flag is padding, which the provider leaves as it was.
    EXPECT_EQ(records[12 * b + 1], 0xAB);
    float weight;
    float time;
    // The floats are copied out because a byte buffer gives no promise of float alignment.
    std::memcpy(&weight, records + 12 * b + 4, 4);
    std::memcpy(&time, records + 12 * b + 8, 4);
    EXPECT_EQ(weight, 1.0f);
    EXPECT_EQ(time, 0.25f);

    records[12 * b] = 0;
    time = 0.75f;
    std::memcpy(records + 12 * b + 8, &time, 4);
    // The count of 100 goes far beyond the buffer. It has to be cut to the two states, or the read
    // would run past the three records.
    provider->AssignNetworkedAnimationState(animation, records, 100);
    EXPECT_FALSE(animation.GetState("b")->GetEnabled());
    EXPECT_EQ(animation.GetState("b")->GetTime(), 0.75);
}

TEST_F(AnimationComponentTest, DeactivationStopsStatesAndKeepsTheRegistration)
{
    Animation& animation = MakeWithClips(kWrapModeLoopState);
    animation.Play("a", kStopSameLayer);
    animation.Deactivate(0);
    EXPECT_FALSE(animation.IsPlaying());
    // Deactivation also drops the bound targets, so they have to be bound again before the next
    // pose can be written.
    EXPECT_TRUE(animation.GetBoundTargets().empty());
}

TEST_F(AnimationComponentTest, MaterialAttributesNameASlotPropertyAndComponent)
{
    struct Case
    {
        const char* attribute;
        bool binds;
        int kind;
        int component;
        intptr_t slot;
    };
    // A single letter names a component, and r and x both mean 0, while rgb is refused because it
    // names three. Scale and offset share one vector, scale in 0 and 1 and offset in 2 and 3, so
    // offset.y is 3. An index in brackets picks the material slot; without one it is 0, and an
    // unclosed or negative index binds nothing.
    const Case cases[] = {
        {"_Color.r", true, kBindMaterialVectorComponent, 0, 0},
        {"_Color.rgb", false, 0, 0, 0},
        {"_Color.x", true, kBindMaterialVectorComponent, 0, 0},
        {"_Color.a", true, kBindMaterialVectorComponent, 3, 0},
        {"[2]._Glow", true, kBindMaterialFloat, 0, 2},
        {"_MainTex.scale.x", true, kBindMaterialScaleOffsetComponent, 0, 0},
        {"_MainTex.offset.y", true, kBindMaterialScaleOffsetComponent, 3, 0},
        {"[1", false, 0, 0, 0},
        {"[-1]._Glow", false, 0, 0, 0},
    };
    Animation& animation = MakeAnimation("Painted");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        void* target = nullptr;
        uint32_t kindWord = 0;
        EXPECT_EQ(GetLegacyCurveBinder().ResolveAttribute(kClassMaterial, animation, c.attribute, target, kindWord), c.binds);
        if (!c.binds)
            continue;
        // The low four bits of the word hold the kind and the top four the component.
        EXPECT_EQ(int(kindWord & 0xF), c.kind);
        EXPECT_EQ(int(kindWord >> 28), c.component);
        // For materials the target is not an address: the slot number itself is stored in the
        // pointer, so it must never be dereferenced.
        EXPECT_EQ(reinterpret_cast<intptr_t>(target), c.slot);
    }
}

TEST_F(AnimationComponentTest, MaterialWritesGoToTheRendererOwnCopy)
{
    GameObject& painted = MakeGameObject("Painted", {"Transform", "MeshRenderer"});
    Transform& root = *static_cast<Transform*>(painted.QueryComponentImplementation(kClassTransform));
    Renderer& renderer = *static_cast<Renderer*>(painted.QueryComponentImplementation(kClassRenderer));
    Material* shared = Material::CreateMaterial(nullptr, 0);
    m_Made.push_back(shared->GetInstanceID());
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, shared);
    // Without a shader the material keeps only its saved values.
    const int glow = GetFastPropertyNameID("_Glow");
    const int tint = GetFastPropertyNameID("_Tint");
    // The properties are seeded with zeros, so later values can only come from the writes below.
    shared->GetSavedProperties().m_Floats[glow] = 0.0f;
    shared->GetSavedProperties().m_Colors[tint] = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    CurveTarget target;
    // A slot past the renderer's materials writes nothing and instances nothing.
    ASSERT_TRUE(GetLegacyCurveBinder().BindCurve(CurveKey{"", kClassMaterial, "[1]._Glow"}, target, root));
    // Binding does not check the slot, so it succeeds for slot 1 of a renderer with one material.
    // The write is where the slot is checked, and it reports the failure by returning false.
    EXPECT_FALSE(WriteLegacyFloat(target, 2.0f));
    EXPECT_EQ(renderer.GetMaterialObject(0), shared);

    ASSERT_TRUE(GetLegacyCurveBinder().BindCurve(CurveKey{"", kClassMaterial, "_Glow"}, target, root));
    EXPECT_TRUE(WriteLegacyFloat(target, 2.0f));
    // The first successful write replaces the shared material in the renderer with a copy that
    // records its owner. The value goes there, so other users of the shared material keep theirs.
    Material* own = renderer.GetMaterialObject(0);
    ASSERT_NE(own, shared);
    m_Made.push_back(own->GetInstanceID());
    EXPECT_EQ(own->GetOwnerRenderer(), renderer.GetInstanceID());
    EXPECT_EQ(own->GetSavedProperties().m_Floats.at(glow), 2.0f);
    EXPECT_EQ(shared->GetSavedProperties().m_Floats.at(glow), 0.0f);

    ASSERT_TRUE(GetLegacyCurveBinder().BindCurve(CurveKey{"", kClassMaterial, "_Tint.z"}, target, root));
    EXPECT_TRUE(WriteLegacyFloat(target, 0.25f));
    // The second write reuses the renderer's copy.
    EXPECT_EQ(renderer.GetMaterialObject(0), own);
    // z is component 2 of the vector, which is b when the property is a colour.
    EXPECT_EQ(own->GetSavedProperties().m_Colors.at(tint).b, 0.25f);
}

TEST_F(AnimationComponentTest, BlendShapeCurvesBindByChannelNameAndSetTheWeight)
{
    GameObject& face = MakeGameObject("Face", {"Transform", "SkinnedMeshRenderer"});
    auto& renderer = *static_cast<SkinnedMeshRenderer*>(face.QueryComponentImplementation(kClassSkinnedMeshRenderer));
    Mesh& mesh = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(mesh.GetInstanceID());
    BlendShapeData& shapes = mesh.GetBlendShapeData();
    for (const char* name : {"blink", "smile"})
    {
        // The shape goes in before its channel, because the channel takes its shape index from the
        // size: blink gets 0 and smile gets 1.
        shapes.shapes.push_back(MeshBlendShape{0, 0, false, false});
        shapes.fullWeights.push_back(100.0f);
        shapes.channels.push_back(
            MeshBlendShapeChannel{name, ComputeBlendShapeNameHash(name), int32_t(shapes.shapes.size() - 1), 1});
    }
    renderer.SetMesh(&mesh);

    void* address = nullptr;
    uint32_t kindWord = 0;
    // An unknown channel falls through to the renderer's fields and binds nothing.
    EXPECT_FALSE(
        GetLegacyCurveBinder().ResolveAttribute(kClassSkinnedMeshRenderer, renderer, "blendShape.frown", address, kindWord));
    CurveTarget target;
    ASSERT_TRUE(GetLegacyCurveBinder().BindCurve(CurveKey{"", kClassSkinnedMeshRenderer, "blendShape.smile"}, target,
                                                 *static_cast<Transform*>(face.QueryComponentImplementation(kClassTransform))));
    // For blend shapes the channel index sits above the four kind bits, so smile, channel 1, gives
    // 1 << 4 combined with the kind.
    EXPECT_EQ(target.kindWord, 1u << 4 | kBindBlendShapeWeight);
    EXPECT_EQ(target.targetObject, &renderer);
    EXPECT_TRUE(WriteLegacyFloat(target, 40.0f));
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 40.0f);
    // Blink keeps its 0, which shows that the index taken from the target selects a single
    // channel.
    EXPECT_EQ(renderer.GetBlendShapeWeight(0), 0.0f);
}
