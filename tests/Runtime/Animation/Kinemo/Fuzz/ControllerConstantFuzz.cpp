// The controller constant fuzz entry and its seeds: controllers with every kind
// of record (1D and 2D trees, synced layers, any-state, atomic and self
// transitions, every condition mode, a layer without machine) built into blocks.
#include "tests/Runtime/Animation/Kinemo/Fuzz/ControllerConstantFuzz.h"

#include <cmath>
#include <cstring>
#include <string>
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

using namespace kinemo_test;

namespace
{
// Larger blocks are not read: the records a block declares grow with its size.
const size_t kMaxBlock = 65536;
// Also fixes the two special steps below: the goto request comes at step 5 (10 / 2) and the zero
// time step at 7, so fewer than eight steps would drop the latter.
const int kSteps = 10;

// Destinations are positions in the machine's state list at the end: 0 idle, 1 move, 2 air.
// Reordering that list would redirect the transitions built before it.
ControllerConstant* Locomotion(ConstantFactory& f)
{
    ValueArrayConstant* parameters = f.Parameters(
        {{"Speed", kFloatValue}, {"Turn", kFloatValue}, {"Jump", kTriggerValue}, {"Lives", kIntValue}, {"Grounded", kBoolValue}});
    TransitionConstant* toMove = f.Transition({f.Condition(kConditionGreater, "Speed", 0.1f)}, 1, 0.25f);
    TransitionConstant* toIdle = f.Transition(
        {f.Condition(kConditionLess, "Speed", 0.1f), f.Condition(kConditionExitTime, nullptr, 0, 0.5f)}, 0, 0.2f, 0.1f);
    // Lives is the only int, so SetParameters gives it step - 4. It equals 3 at step 7 alone, and
    // the any-state transition with NotEqual 3 has its condition met at the other steps.
    TransitionConstant* jump =
        f.Transition({f.Condition(kConditionIf, "Jump"), f.Condition(kConditionEquals, "Lives", 3.0f)}, 2, 0.0f);
    TransitionConstant* land = f.Transition(
        {f.Condition(kConditionExitTime, nullptr, 0, 0.9f), f.Condition(kConditionIfNot, "Grounded")}, 0, 0.1f, 0.0f, true);
    StateConstant* idle = f.State("Idle", {toMove}, {f.SingleClip(1)});
    StateConstant* move = f.State(
        "Move", {toIdle},
        {f.Tree2d(kBlend2dFreeformDirectional, "Speed", "Turn", {{0, 0}, {0, 1}, {1, 1}, {-1, 1}, {0, 2}}, {2, 3, 4, 5, 6})},
        1.5f, true);
    StateConstant* air = f.State("Air", {land}, {f.Tree1d("Speed", {0, 0.5f, 1}, {7, 8, 9})}, -1.0f);
    std::vector<TransitionConstant*> any{jump,
                                         f.Transition({f.Condition(kConditionNotEqual, "Lives", 3.0f)}, 0, 0.3f, 0, false, true)};
    return f.Controller({f.Layer(0)}, {f.Machine({idle, move, air}, any)}, parameters);
}

// Layers 0 and 1 share machine 0, whose states carry two motions each, one per layer. The third
// layer has no machine and the last one runs machine 1.
ControllerConstant* SyncedLayers(ConstantFactory& f)
{
    ValueArrayConstant* parameters = f.Parameters({{"X", kFloatValue}, {"Y", kFloatValue}, {"Go", kTriggerValue}});
    TransitionConstant* go = f.Transition({f.Condition(kConditionIf, "Go")}, 1, 0.5f);
    TransitionConstant* back = f.Transition({f.Condition(kConditionExitTime, nullptr, 0, 1.0f)}, 0, 0.25f);
    StateConstant* a = f.State("A", {go},
                               {f.Tree2d(kBlend2dFreeformCartesian, "X", "Y", {{0, 0}, {1, 0}, {0, 1}}, {1, 2, 3}),
                                f.Tree2d(kBlend2dSimpleDirectional, "X", "Y", {{0, 0}, {1, 0}, {0, 1}, {-1, 0}}, {4, 5, 6, 7})});
    // The null second motion leaves the synced layer with nothing to play while the shared machine
    // is in this state.
    StateConstant* b = f.State("B", {back}, {f.SingleClip(8), nullptr});
    LayerConstant* synced = f.Layer(0, 1, true);
    synced->m_DefaultWeight = 0.4f;
    // Destination 0 in a machine of one state is the state itself, so this transition re-enters
    // its own source.
    StateConstant* other = f.State("Other", {f.Transition({f.Condition(kConditionIf, "Go")}, 0, 0.0f, 0, false, true)},
                                   {f.Tree1d("Y", {-1, 1}, {9, 10})});
    return f.Controller({f.Layer(0), synced, f.Layer(kNoStateMachine), f.Layer(1)},
                        {f.Machine({a, b}, {}, 2), f.Machine({other})}, parameters);
}

// Parameters for the step: floats that sweep, ints and bools that change.
void SetParameters(ValueArray& values, int step)
{
    // Values stay in [-0.75, 1.75). The first float is -0.01 at step 2 and 0.36 at step 3,
    // crossing the 0.1 threshold that Locomotion tests, and it wraps to -0.66 at step 7.
    for (uint32_t i = 0; i < values.m_FloatValues.size; ++i)
        values.m_FloatValues[i] = std::fmod(0.37f * float(step) + 0.61f * float(i), 2.5f) - 0.75f;
    // The first int runs from -4 to 5 over the ten steps, so negative values and zero occur too.
    for (uint32_t i = 0; i < values.m_IntValues.size; ++i)
        values.m_IntValues[i] = step - 4 + int32_t(i);
    for (uint32_t i = 0; i < values.m_BoolValues.size; ++i)
        values.m_BoolValues[i] = (step + int(i)) % 3 == 0;
}
}

void FuzzControllerConstantOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxBlock)
        return;
    // Copied to a block aligned for the records' vectors.
    std::vector<float4> block(size / sizeof(float4) + 1);
    // An empty input may come with a null pointer, which memcpy must not get even for zero bytes.
    // The extra element above still gives the check a real address then.
    if (size != 0)
        std::memcpy(static_cast<void*>(block.data()), data, size);
    std::string error;
    // The check gets the input's own size, not the rounded size of the copy, so the padding behind
    // the data does not count as part of the block.
    const ControllerConstant* controller = CheckControllerConstantBlob(block.data(), size, error);
    if (controller == nullptr)
        return;
    ControllerRig rig(*controller);
    for (int step = 0; step < kSteps; ++step)
    {
        SetParameters(rig.Values(), step);
        // Half way, layer 0 asks its machine for its first state.
        if (step == kSteps / 2 && controller->m_LayerArray.size != 0)
        {
            // The index comes from the input. One past the machine array, or a machine without
            // states, skips the goto request and the steps go on.
            const uint32_t machine = controller->m_LayerArray[0]->m_StateMachineIndex;
            if (machine < controller->m_StateMachineArray.size &&
                controller->m_StateMachineArray[machine]->m_StateConstantArray.size != 0)
            {
                // The request is stored per layer but its active flag per machine, so the two
                // lines index different arrays and both are needed.
                rig.Goto(0) = GotoStateInfo{controller->m_StateMachineArray[machine]->m_StateConstantArray[0]->m_PathID, 0.25f,
                                            0.3f, 0.0f, 0.0f};
                rig.Memory(machine).m_ActiveGotoState = true;
            }
        }
        // Time steps grow from 0.05 to 0.5, except for step 7, which advances by nothing while the
        // parameters still change.
        rig.Step(step == 7 ? 0.0f : 0.05f * float(step + 1));
    }
}

std::vector<std::vector<uint8_t>> ControllerConstantFuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (ControllerConstant* (*build)(ConstantFactory&) : {&Locomotion, &SyncedLayers})
    {
        // The same size as kMaxBlock, so a seed that fits here is never turned away by the fuzz
        // entry for its length.
        std::vector<float4> block(65536 / sizeof(float4));
        size_t used = 0;
        // A build that fails leaves its seed out instead of stopping; the test notices by
        // expecting exactly two.
        if (BuildControllerBlock(block.data(), block.size() * sizeof(float4), build, &used) == nullptr)
            continue;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block.data());
        // Keeps the used bytes only, so mutations hit records and not the unused tail.
        seeds.emplace_back(bytes, bytes + used);
    }
    return seeds;
}
