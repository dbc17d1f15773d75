// State machines stepped through the controller step: transitions taken,
// advanced and finished, refusals to self, interruptions and atomic
// transitions, goto cross-fades, triggers consumed across machines, automatic
// weights and foot IK.
#include <gtest/gtest.h>

#include "Runtime/Animation/Kinemo/ControllerEvaluation.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

using namespace kinemo_test;

namespace
{
const uint32_t kAny = kAnyStateTransitionId;

ConditionConstant* If(ConstantFactory& f, const char* parameter) { return f.Condition(kConditionIf, parameter); }

// State A with four transitions to B, each on its own bool T0 to T3, and two
// any-state transitions to C on A0 and A1; every transition lasts long.
ControllerConstant* Interruptible(ConstantFactory& f, bool atomicOwn = false)
{
    ValueArrayConstant* parameters = f.Parameters(
        {{"T0", kBoolValue}, {"T1", kBoolValue}, {"T2", kBoolValue}, {"T3", kBoolValue}, {"A0", kBoolValue}, {"A1", kBoolValue}});
    std::vector<TransitionConstant*> own;
    for (const char* name : {"T0", "T1", "T2", "T3"})
        own.push_back(f.Transition({If(f, name)}, 1, 10.0f, 0.0f, atomicOwn));
    StateConstant* a = f.State("A", own, {f.SingleClip(1)});
    StateConstant* b = f.State("B", {}, {f.SingleClip(2)});
    StateConstant* c = f.State("C", {}, {f.SingleClip(3)});
    std::vector<TransitionConstant*> any{f.Transition({If(f, "A0")}, 2, 10.0f), f.Transition({If(f, "A1")}, 2, 10.0f)};
    return f.Controller({f.Layer(0)}, {f.Machine({a, b, c}, any)}, parameters);
}

const char* ParameterOf(uint32_t transitionId)
{
    static const char* const kOwn[] = {"T0", "T1", "T2", "T3"};
    static const char* const kAnyState[] = {"A0", "A1"};
    return transitionId >= kAny ? kAnyState[transitionId - kAny] : kOwn[transitionId];
}
}

TEST(StateMachines, WithoutStatesNothingPlays)
{
    ConstantFactory f;
    ControllerConstant* controller = f.Controller({f.Layer(0)}, {f.Machine({}, {}, 1)}, f.Parameters({{"Jump", kTriggerValue}}));
    ASSERT_NE(controller, nullptr);
    ControllerRig rig(*controller);
    rig.Memory(0).m_MotionSetAutoWeightArray[0] = 0.5f;
    rig.Bool("Jump") = true;
    rig.Workspace().m_IKOnFeet = true;
    rig.Step(0.1f);
    EXPECT_EQ(rig.Output(0).m_BlendFactor, 0.0f);
    EXPECT_EQ(rig.Memory(0).m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_FALSE(rig.Workspace().m_IKOnFeet);
    EXPECT_TRUE(rig.Bool("Jump"));

    // A controller without machines: flags cleared, no trigger reset.
    ControllerConstant* none = f.Controller({}, {}, f.Parameters({{"Jump", kTriggerValue}}));
    ControllerRig empty(*none);
    empty.Bool("Jump") = true;
    empty.ControllerScratch().m_ReadTriggerArray[0] = true;
    empty.Workspace().m_IKOnFeet = true;
    empty.Step(0.1f);
    EXPECT_FALSE(empty.ControllerScratch().m_ReadTriggerArray[0]);
    EXPECT_FALSE(empty.Workspace().m_IKOnFeet);
    EXPECT_TRUE(empty.Bool("Jump"));
}

TEST(StateMachines, TransitionsRunFromTheirOvershootAndEnd)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"Go", kBoolValue}, {"Never", kBoolValue}});
    // A (1 s): own 0 on an exit time at 0.5 and Never, own 1 on Go; B (2 s).
    TransitionConstant* early = f.Transition({f.Condition(kConditionExitTime, nullptr, 0, 0.5f), If(f, "Never")}, 1, 1.0f);
    TransitionConstant* go = f.Transition({If(f, "Go")}, 1, 1.0f, 0.2f);
    StateConstant* a = f.State("A", {early, go}, {f.SingleClip(1)});
    StateConstant* b = f.State("B", {}, {f.SingleClip(2)}, 1.0f, true);
    ControllerConstant* controller = f.Controller({f.Layer(0)}, {f.Machine({a, b})}, parameters);
    ASSERT_NE(controller, nullptr);
    ControllerRig rig(*controller, {{1, 1.0f}, {2, 2.0f}});
    StateMachineMemory& memory = rig.Memory(0);

    rig.Bool("Go") = true;
    rig.Step(0.1f);
    EXPECT_TRUE(memory.m_InTransition);
    EXPECT_EQ(memory.m_TransitionId, 1u);
    EXPECT_EQ(memory.m_NextStateIndex, 1u);
    EXPECT_EQ(memory.m_TransitionTime, 0.0f);
    // The destination starts at the offset; its step is of its own 2 s.
    EXPECT_FLOAT_EQ(rig.Output(0).m_NextStateOutput.m_NormalizedTime, 0.2f);
    EXPECT_FLOAT_EQ(rig.Output(0).m_NextStateOutput.m_PreviousNormalizedTime, 0.2f - 0.05f);
    EXPECT_TRUE(rig.Workspace().m_IKOnFeet);

    // A's time crosses 0.5, but own 0 fails on Never: the running transition
    // advances by the state's step alone, not by that candidate's overshoot.
    rig.Bool("Go") = false;
    rig.Step(0.45f);
    EXPECT_EQ(memory.m_TransitionId, 1u);
    EXPECT_FLOAT_EQ(memory.m_TransitionTime, 0.45f);
    EXPECT_FLOAT_EQ(rig.Output(0).m_BlendFactor, 0.45f);
    EXPECT_FLOAT_EQ(rig.Memory(0).m_MotionSetAutoWeightArray[0], 1.0f);

    rig.Step(0.6f);
    EXPECT_FALSE(memory.m_InTransition);
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
    EXPECT_EQ(memory.m_TransitionId, 0u);
    EXPECT_EQ(rig.Output(0).m_BlendFactor, 1.0f);
    // It started at 0.2 in the first step, then ran 1.05 s of its 2 s.
    EXPECT_FLOAT_EQ(memory.m_CurrentStatePreviousTime, 0.2f + (0.45f + 0.6f) / 2.0f);
    EXPECT_EQ(memory.m_CurrentStateDuration, 2.0f);

    // A transition taken past an exit time carries the overshoot into the destination.
    TransitionConstant* timed = f.Transition({f.Condition(kConditionExitTime, nullptr, 0, 0.5f)}, 1, 0.5f, 0.2f);
    StateConstant* c = f.State("C", {timed}, {f.SingleClip(1)});
    StateConstant* d = f.State("D", {}, {f.SingleClip(1)});
    ControllerRig carried(*f.Controller({f.Layer(0)}, {f.Machine({c, d})}, parameters));
    carried.Memory(0).m_CurrentStatePreviousTime = 0.45f;
    carried.Memory(0).m_CurrentStateDuration = 1.0f;
    carried.Step(0.15f);
    ASSERT_TRUE(carried.Memory(0).m_InTransition);
    const StateOutput& next = carried.Output(0).m_NextStateOutput;
    EXPECT_NEAR(next.m_NormalizedTime, 0.3f, 1e-6f);
    EXPECT_NEAR(next.m_PreviousNormalizedTime, 0.3f - 0.15f, 1e-6f);
    // The transition itself starts at the overshoot: 0.1 of its 0.5.
    EXPECT_NEAR(carried.Memory(0).m_TransitionTime, 0.2f, 1e-6f);
}

TEST(StateMachines, ZeroDurationsEndAtOnceAndSelfTransitionsNeedLeave)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"Go", kBoolValue}});
    for (bool toSelf : {false, true})
    {
        // From state 1: first to itself, then to state 0, both on Go, lasting 0.
        TransitionConstant* self = f.Transition({If(f, "Go")}, 1, 0.0f, 0.0f, false, toSelf);
        TransitionConstant* away = f.Transition({If(f, "Go")}, 0, 0.0f);
        StateConstant* first = f.State("First", {}, {f.SingleClip(1)});
        StateConstant* second = f.State("Second", {self, away}, {f.SingleClip(2)});
        ControllerRig rig(*f.Controller({f.Layer(0)}, {f.Machine({first, second}, {}, 1, 1)}, parameters));
        rig.Bool("Go") = true;
        rig.Step(0.1f);
        StateMachineMemory& memory = rig.Memory(0);
        EXPECT_FALSE(memory.m_InTransition);
        EXPECT_EQ(memory.m_CurrentStateIndex, toSelf ? 1u : 0u);
        EXPECT_EQ(memory.m_NextStateIndex, toSelf ? 1u : 0u);
        EXPECT_EQ(rig.Output(0).m_BlendFactor, 1.0f);
        EXPECT_EQ(rig.Output(0).m_NextStateOutput.m_MotionSetOutputArray[0].m_LeafCount, 1u);
    }
}

TEST(StateMachines, OnlyEarlierTransitionsInterruptAndAtomicOnesNone)
{
    const struct
    {
        uint32_t running;
        uint32_t candidate;
        bool interrupts;
    } cases[] = {
        {2, 0, true},         {2, 1, true},         {2, 3, false},
        {2, kAny + 0, true},  {2, kAny + 1, true},  {kAny + 1, kAny + 0, true},
        {kAny + 1, 0, false}, {kAny + 1, 3, false}, {kAny + 0, kAny + 1, false},
    };
    for (const auto& c : cases)
    {
        ConstantFactory f;
        ControllerConstant* controller = Interruptible(f);
        ASSERT_NE(controller, nullptr);
        ControllerRig rig(*controller);
        rig.Bool(ParameterOf(c.running)) = true;
        rig.Step(0.1f);
        ASSERT_EQ(rig.Memory(0).m_TransitionId, c.running);
        rig.Bool(ParameterOf(c.running)) = false;
        rig.Bool(ParameterOf(c.candidate)) = true;
        rig.Step(0.1f);
        const StateMachineMemory& memory = rig.Memory(0);
        EXPECT_EQ(memory.m_TransitionId, c.interrupts ? c.candidate : c.running) << c.running << " by " << c.candidate;
        EXPECT_EQ(memory.m_InInterruptedTransition, c.interrupts) << c.running << " by " << c.candidate;
        EXPECT_EQ(memory.m_CurrentStateIndex, 0u);
        if (c.interrupts)
        {
            EXPECT_EQ(memory.m_TransitionTime, 0.0f);
        }
    }

    // A running atomic transition yields to nothing but a goto request.
    ConstantFactory f;
    ControllerRig rig(*Interruptible(f, true));
    rig.Bool("T2") = true;
    rig.Step(0.1f);
    rig.Bool("T0") = true;
    rig.Bool("A0") = true;
    rig.Step(0.1f);
    EXPECT_EQ(rig.Memory(0).m_TransitionId, 2u);
    rig.Memory(0).m_ActiveGotoState = true;
    rig.Goto(0) = GotoStateInfo{NameID("C"), 0.0f, 0.5f, 0.0f, 0.0f};
    rig.Step(0.1f);
    EXPECT_EQ(rig.Memory(0).m_TransitionId, kGotoStateTransitionId);
    EXPECT_EQ(rig.Memory(0).m_NextStateIndex, 2u);
    EXPECT_TRUE(rig.Memory(0).m_InInterruptedTransition);
}

TEST(StateMachines, GotoRequestsCrossFadeToTheNamedState)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"Jump", kTriggerValue}});
    StateConstant* idle = f.State("Idle", {f.Transition({If(f, "Jump")}, 1, 0.5f)}, {f.SingleClip(1)});
    StateConstant* jump = f.State("Jump", {}, {f.SingleClip(2)});
    ControllerRig rig(*f.Controller({f.Layer(0)}, {f.Machine({idle, jump})}, parameters));
    StateMachineMemory& memory = rig.Memory(0);

    // A request naming no state stays pending.
    memory.m_ActiveGotoState = true;
    rig.Goto(0) = GotoStateInfo{NameID("Nowhere"), 0.5f, 0.2f, 0.0f, 0.0f};
    rig.Step(0.1f);
    EXPECT_TRUE(memory.m_ActiveGotoState);
    EXPECT_FALSE(memory.m_InTransition);

    // By path ID: normalized time 0.5, duration 0.2, transition time 0.
    rig.Goto(0) = GotoStateInfo{NameID("Base Layer.Jump"), 0.5f, 0.2f, 0.0f, 0.0f};
    rig.Bool("Jump") = true;
    rig.Step(0.1f);
    EXPECT_FALSE(memory.m_ActiveGotoState);
    EXPECT_TRUE(memory.m_InTransition);
    EXPECT_EQ(memory.m_TransitionId, 30000u);
    EXPECT_EQ(memory.m_NextStateIndex, 1u);
    EXPECT_EQ(memory.m_TransitionDuration, 0.2f);
    EXPECT_EQ(memory.m_TransitionOffset, 0.5f);
    EXPECT_FLOAT_EQ(rig.Output(0).m_NextStateOutput.m_PreviousNormalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(rig.Output(0).m_NextStateOutput.m_NormalizedTime, 0.6f);
    // The cross-fade advanced by the current state's step over its duration.
    EXPECT_FLOAT_EQ(memory.m_TransitionTime, 0.1f / 0.2f);
    // States are found by path ID, or else by name; transition IDs by their range.
    const StateMachineConstant& machine = *f.Machine({idle, jump});
    EXPECT_EQ(FindStateIndex(machine, NameID("Jump")), 1);
    EXPECT_EQ(FindStateIndex(machine, NameID("Base Layer.Idle")), 0);
    EXPECT_EQ(FindStateIndex(machine, NameID("Base Layer")), -1);
    EXPECT_EQ(GetTransitionConstant(machine, *idle, 0), idle->m_TransitionConstantArray[0].Get());
    EXPECT_EQ(GetTransitionConstant(machine, *idle, 1), nullptr);
    EXPECT_EQ(GetTransitionConstant(machine, *idle, kAny), nullptr);
    EXPECT_EQ(GetTransitionConstant(machine, *idle, kGotoStateTransitionId), nullptr);
    // It cannot be interrupted by transitions, and consumes no trigger when it ends.
    rig.Step(0.1f);
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
    EXPECT_FALSE(memory.m_InTransition);
    EXPECT_TRUE(rig.Bool("Jump"));
}

TEST(StateMachines, TriggersClearOnceEveryMachineRan)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"Jump", kTriggerValue}, {"Other", kTriggerValue}});
    // Machine 0's transition on Jump ends at once and consumes it; machine 1's
    // still sees it; machine 2's lasts and holds it until it ends.
    auto machine = [&](float duration) {
        StateConstant* from = f.State("From", {f.Transition({If(f, "Jump")}, 1, duration)}, {f.SingleClip(1)});
        StateConstant* to = f.State("To", {}, {f.SingleClip(2)});
        return f.Machine({from, to});
    };
    StateMachineConstant* first = machine(0.0f);
    StateMachineConstant* second = machine(0.0f);
    StateMachineConstant* third = machine(0.25f);
    ControllerConstant* controller = f.Controller({f.Layer(0), f.Layer(1), f.Layer(2)}, {first, second, third}, parameters);
    ASSERT_NE(controller, nullptr);
    ControllerRig rig(*controller);
    rig.Bool("Jump") = true;
    rig.Bool("Other") = true;
    rig.Step(0.1f);
    EXPECT_EQ(rig.Memory(0).m_CurrentStateIndex, 1u);
    EXPECT_EQ(rig.Memory(1).m_CurrentStateIndex, 1u);
    EXPECT_TRUE(rig.Memory(2).m_InTransition);
    EXPECT_FALSE(rig.Bool("Jump"));
    EXPECT_TRUE(rig.Bool("Other"));

    // The lasting transition: the trigger set again stays while it runs, and is
    // cleared in the evaluation it ends in.
    rig.Bool("Jump") = true;
    rig.Step(0.1f);
    EXPECT_TRUE(rig.Memory(2).m_InTransition);
    EXPECT_TRUE(rig.Bool("Jump"));
    rig.Step(1.0f);
    EXPECT_FALSE(rig.Memory(2).m_InTransition);
    EXPECT_FALSE(rig.Bool("Jump"));
}

TEST(StateMachines, AutomaticWeightsFollowTheStatesThatPlayEachMotionSet)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"Go", kBoolValue}});
    // Only the destination plays motion set 1; only the source motion set 2.
    StateConstant* from = f.State("From", {f.Transition({If(f, "Go")}, 1, 1.0f)}, {f.SingleClip(1), nullptr, f.SingleClip(3)});
    StateConstant* to = f.State("To", {}, {f.SingleClip(2), f.SingleClip(4), nullptr});
    ControllerRig rig(*f.Controller({f.Layer(0), f.Layer(0, 1), f.Layer(0, 2)}, {f.Machine({from, to}, {}, 3)}, parameters));
    rig.Bool("Go") = true;
    rig.Step(0.1f);
    rig.Step(0.25f);
    const float blend = rig.Output(0).m_BlendFactor;
    EXPECT_FLOAT_EQ(blend, 0.25f);
    const float* weights = rig.Memory(0).m_MotionSetAutoWeightArray.Get();
    EXPECT_EQ(weights[0], 1.0f);
    EXPECT_FLOAT_EQ(weights[1], blend);
    EXPECT_FLOAT_EQ(weights[2], 1.0f - blend);
}
