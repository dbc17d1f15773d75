// The controller asset: its stored form (the empty constant's nine counts, the
// bool padding, byte identity of write-read-write, refused hostile constants),
// the table of strings, and the users told when a clip changes or the
// controller goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SeededMutations.h"

// Checks controllers and the override controllers that wrap them in two ways: by comparing stored
// bytes, and by counting the messages that reach a probe object in a user list. Most tests build a
// constant in a controller's own allocator, let the controller adopt it, and then write it, read
// it into a second controller or attach probes. The probe's class comes from a small module that
// must be in the engine's start options before a test can make one. Objects are remembered by
// instance ID in the order they are made and destroyed in reverse, so a test that destroys one
// itself also takes its ID off the list.
#define NORVA_CONTROLLER_PROBE_CLASSES(X) X(ControllerUserProbe, 177, NamedObject, NoFlags)
// The probe needs a class ID of its own, because both ProduceObject and RegisterMessageCallback
// select the class by ID.
NORVA_DEFINE_CLASS_TABLE(ControllerProbeClassID, NORVA_CONTROLLER_PROBE_CLASSES)

// A user of a controller, as an animator is: a node in its user list that
// counts "OnDidModifyAnimatorController" and may look at the controller then.
class ControllerUserProbe : public NamedObject
{
    DECLARE_ENGINE_CLASS(ControllerUserProbe, NamedObject)

public:
    // The node is given its owner, so that a message sent along a user list arrives at this probe.
    ControllerUserProbe(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
        , node(this)
    {
    }
    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass()
    {
        // Registered once for the class, not for each probe: the lambda captures nothing and finds
        // the probe through the receiver pointer.
        RegisterMessageCallback(
            kClassControllerUserProbe, kOnDidModifyAnimatorController,
            [](void* receiver, int, MessageArgs&) {
                ControllerUserProbe& probe = *static_cast<ControllerUserProbe*>(receiver);
                // Counted before onHeard runs, so a callback can tell the first message from later
                // ones by heard == 1.
                ++probe.heard;
                // Most tests only count and leave onHeard unset, and calling an empty
                // std::function throws.
                if (probe.onHeard)
                    probe.onHeard();
            },
            0);
    }

    // Not linked at construction; MakeUser puts it into a controller's user list. A test may
    // unlink it, even inside a message.
    ObjectUserNode node;
    int heard = 0;
    // Runs in the middle of the message, while the sender is still at work. The tests capture
    // their locals by reference, so no message may reach the probe after the test body has ended.
    std::function<void()> onHeard;
};

// Stores nothing beyond the base class: heard and onHeard exist only while a test runs.
template<class TransferFunction>
void ControllerUserProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ControllerUserProbe)
IMPLEMENT_ENGINE_CLASS(ControllerUserProbe)

namespace
{
using namespace kinemo;
using namespace kinemo_test;

// The initialize hook is what gets the message callback registered; without it a probe would sit
// in the list and count nothing.
const ModuleClassEntry kProbeClasses[] = {
    EngineClassRow<ControllerUserProbe>({.initialize = &ControllerUserProbe::InitializeClass}),
};
const char* const kProbeDependencies[] = {"animation"};
const ModuleDescription kProbeModule = {
    .name = "controller-probes",
    .dependencies = kProbeDependencies,
    .classes = kProbeClasses,
};

// Reads four bytes in the machine's own byte order. memcpy allows any offset, but at + 4 must not
// pass the end of the bytes.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class AnimatorControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EngineOptions options;
        // The probe module has to be in the options at start-up, or ProduceObject would not know
        // the probe's class.
        options.standInModules.push_back(&kProbeModule);
        ASSERT_TRUE(InitializeEngineOnce(options));
    }
    void TearDown() override
    {
        // Newest first: a probe is made after the controller it listens to, so it is gone before
        // that controller's last messages, and an onHeard holding references to the test's locals
        // is not called from here. Looking objects up by ID skips those already destroyed.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = FindObjectByInstanceID(*it))
                DestroyObject(object);
        m_Made.clear();
    }

    // The cast is unchecked, so classID must be the ID of T. The object is listed for TearDown,
    // which destroys it; callers only borrow the reference.
    template<class T>
    T& Make(int classID, const char* name)
    {
        T& object = *static_cast<T*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
        object.SetName(name);
        m_Made.push_back(object.GetInstanceID());
        return object;
    }
    AnimatorController& MakeController(const char* name = "ctl")
    {
        return Make<AnimatorController>(kClassAnimatorController, name);
    }
    // The controller does not own the probe: the list holds just its node, and TearDown destroys
    // the probe like any other object.
    ControllerUserProbe& MakeUser(RuntimeAnimatorController& controller)
    {
        ControllerUserProbe& probe = Make<ControllerUserProbe>(kClassControllerUserProbe, "user");
        controller.GetUsers().PushBack(probe.node);
        return probe;
    }
    // Takes a non-const object because writing can change it: a controller without a constant gets
    // an empty one during the write.
    static std::vector<uint8_t> Write(Object& object)
    {
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(object, bytes, 0);
        return bytes;
    }
    // The name "read" is only a placeholder, replaced by the stored name; otherwise no round trip
    // could compare equal. Awaking with kDidLoadFromDisk finishes the load as for a stored asset.
    // The constant is null afterwards if the load refused it.
    AnimatorController& Read(const std::vector<uint8_t>& bytes)
    {
        AnimatorController& controller = MakeController("read");
        DeserializeObjectFromBytes(controller, bytes, 0);
        controller.AwakeFromLoad(kDidLoadFromDisk);
        return controller;
    }
    // Idle, a 1D "Move" tree and a 2D "Strafe" tree with two motion sets,
    // transitions of every condition kind, an any-state transition, three
    // bools and a trigger, two layers.
    static ControllerConstant* Locomotion(ConstantFactory& f)
    {
        ValueArrayConstant* parameters = f.Parameters({{"Speed", kFloatValue},
                                                       {"Turn", kFloatValue},
                                                       {"Jump", kTriggerValue},
                                                       {"Lives", kIntValue},
                                                       {"Grounded", kBoolValue},
                                                       {"Armed", kBoolValue},
                                                       {"Crouch", kBoolValue}});
        // The number after the conditions is the target's index in the list given to f.Machine
        // below: 0 is idle, 1 is move and 2 is strafe. Reordering that list means renumbering the
        // transitions.
        TransitionConstant* toMove = f.Transition({f.Condition(kConditionGreater, "Speed", 0.1f)}, 1, 0.25f);
        TransitionConstant* toIdle = f.Transition(
            {f.Condition(kConditionLess, "Speed", 0.1f), f.Condition(kConditionExitTime, nullptr, 0, 0.9f)}, 0, 0.2f, 0.1f);
        TransitionConstant* jump =
            f.Transition({f.Condition(kConditionIf, "Jump"), f.Condition(kConditionNotEqual, "Lives", 0.0f)}, 2, 0.25f);
        // One motion for each of the two motion sets. The null stands for a set in which the state
        // has no motion, a case the round-trip test relies on; strafe is the state that fills
        // both.
        StateConstant* idle = f.State("Idle", {toMove}, {f.SingleClip(1), nullptr});
        StateConstant* move = f.State("Move", {toIdle}, {f.Tree1d("Speed", {0, 1, 2}, {1, 2, 3}), nullptr}, 1.5f, true);
        StateConstant* strafe =
            f.State("Strafe", {f.Transition({f.Condition(kConditionIfNot, "Grounded")}, 0, 0.1f, 0, true)},
                    {f.Tree2d(kBlend2dFreeformCartesian, "Speed", "Turn", {{0, 0}, {1, 0}, {0, 1}}, {4, 5, 6}), f.SingleClip(7)});
        // Both layers run the same state machine, number 0, and differ in the motion set they
        // play: the base takes the first set, this one the second.
        LayerConstant* upper = f.Layer(0, 1, true);
        upper->m_DefaultWeight = 0.5f;
        // A layer stores only the hash of its name. The text can be found again only if the table
        // passed to AdoptControllerConstant has an entry for it.
        upper->m_Binding = NameID("Upper");
        LayerConstant* base = f.Layer(0);
        base->m_Binding = NameID("Base");
        // Base comes first, so Upper is layer 1, the index at which the round-trip test looks for
        // it.
        return f.Controller({base, upper}, {f.Machine({idle, move, strafe}, {jump}, 2)}, parameters);
    }
    // The factory allocates from the controller's own allocator, because the controller keeps the
    // constant it adopts. The controller is not awoken here and has no clips; tests that need an
    // animation set use MakePlaying.
    AnimatorController& MakeLocomotion(const char* name = "ctl")
    {
        AnimatorController& controller = MakeController(name);
        ConstantFactory factory(&controller.GetAllocator());
        controller.AdoptControllerConstant(Locomotion(factory), 0, {{NameID("Base"), "Base"}, {NameID("Upper"), "Upper"}}, {});
        return controller;
    }

    AnimatorOverrideController& MakeOverride(const char* name = "override")
    {
        return Make<AnimatorOverrideController>(kClassAnimatorOverrideController, name);
    }
    AnimationClip& MakeClip(const char* name) { return Make<AnimationClip>(kClassAnimationClip, name); }
    // The locomotion controller playing the clips, awoken.
    AnimatorController& MakePlaying(const std::vector<AnimationClip*>& clips)
    {
        AnimatorController& controller = MakeController();
        ConstantFactory factory(&controller.GetAllocator());
        RuntimeAnimatorController::ClipList references;
        for (AnimationClip* clip : clips)
            references.push_back(PPtr<AnimationClip>(clip));
        controller.AdoptControllerConstant(Locomotion(factory), 0, {{NameID("Base"), "Base"}}, references);
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    // Turns references into IDs so that whole lists can be compared, order included. An empty
    // reference shows up as 0.
    static std::vector<InstanceID> IDs(const RuntimeAnimatorController::ClipList& clips)
    {
        std::vector<InstanceID> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }

    // IDs in order of creation. They are kept instead of pointers so that an object destroyed
    // during a test can be recognised as gone.
    std::vector<InstanceID> m_Made;
};

TEST_F(AnimatorControllerTest, EmptyControllerWritesNineZeroCounts)
{
    AnimatorController& controller = MakeController("ctl");
    EXPECT_EQ(controller.GetControllerConstant(), nullptr);
    const std::vector<uint8_t> bytes = Write(controller);
    // "ctl" (length, 3 bytes, 1 padding), the size, nine counts, the map, the clips.
    ASSERT_EQ(bytes.size(), 8u + 4u + 9u * 4u + 4u + 4u);
    EXPECT_EQ(ReadU32(bytes, 0), 3u);
    // From 8 to the end at 56 there are twelve words, and all of them are zero: the size, the nine
    // counts, the map's count and the clips' count.
    for (size_t at = 8; at < bytes.size(); at += 4)
        EXPECT_EQ(ReadU32(bytes, at), 0u) << at;
    // The write made the empty constant it wrote.
    ASSERT_NE(controller.GetControllerConstant(), nullptr);
    EXPECT_EQ(Write(Read(bytes)), bytes);
}

TEST_F(AnimatorControllerTest, TypeTreeDeclaresVersionTwoAndTheStoredFields)
{
    TypeTree tree;
    BuildTypeTreeForObject(MakeController(), tree, 0);
    EXPECT_EQ(tree.m_Type, "AnimatorController");
    EXPECT_EQ(tree.m_Version, 2);
    // Kept as a list of pairs instead of a map, so that the comparison also fixes the order of the
    // fields, which is the order in which they are stored.
    std::vector<std::pair<std::string, std::string>> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.emplace_back(child.m_Name, child.m_Type);
    const std::vector<std::pair<std::string, std::string>> expected = {{"m_Name", "string"},
                                                                       {"m_ControllerSize", "unsigned int"},
                                                                       {"m_Controller", "ControllerConstant"},
                                                                       {"m_TOS", "map"},
                                                                       {"m_AnimationClips", "vector"}};
    EXPECT_EQ(fields, expected);
    // The list above sees only the top level; this looks inside m_Controller to make sure the
    // constant's own fields are declared too.
    const TypeTree* layers = FindTypeTreeNodeByPath(tree, "m_Controller.m_LayerArray");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->m_Type, "vector");
}

TEST_F(AnimatorControllerTest, ThreeBoolsTakeOnePaddingByte)
{
    AnimatorController& controller = MakeController("ctl");
    ConstantFactory factory(&controller.GetAllocator());
    ValueArrayConstant* parameters = factory.Parameters({{"A", kBoolValue}, {"B", kBoolValue}, {"C", kBoolValue}});
    ValueArray* defaults = factory.Defaults(parameters);
    // Only the middle one is true, so bools that were shifted or swapped would show in the bytes
    // below.
    defaults->m_BoolValues[1] = true;
    ControllerConstant* constant = factory.Controller({}, {}, parameters);
    constant->m_DefaultValues.Set(defaults);
    controller.AdoptControllerConstant(constant, 0, {}, {});
    const std::vector<uint8_t> bytes = Write(controller);
    // Name 8, size 4, layers 4, machines 4, three value constants of 16 from 20.
    EXPECT_EQ(ReadU32(bytes, 20), 3u);
    // The value constants end at 20 + 3 * 16 = 68 and one more word follows, which puts the bool
    // count at 72. The bools fill 76 to 78, and the padding at 79 brings the next count to 80, a
    // multiple of four.
    EXPECT_EQ(ReadU32(bytes, 72), 3u);
    EXPECT_EQ(bytes[76], 0);
    EXPECT_EQ(bytes[77], 1);
    EXPECT_EQ(bytes[78], 0);
    EXPECT_EQ(bytes[79], 0);
    EXPECT_EQ(ReadU32(bytes, 80), 0u); // no ints
    EXPECT_EQ(Write(Read(bytes)), bytes);
}

TEST_F(AnimatorControllerTest, BuiltControllerRoundTripsByteForByte)
{
    AnimatorController& controller = MakeLocomotion();
    const std::vector<uint8_t> bytes = Write(controller);
    AnimatorController& read = Read(bytes);
    ASSERT_NE(read.GetControllerConstant(), nullptr);
    std::string error;
    // Checked apart from the byte comparison, because equal bytes alone do not show that the
    // constant in memory is well formed.
    EXPECT_TRUE(CheckControllerConstant(*read.GetControllerConstant(), nullptr, error)) << error;
    EXPECT_EQ(Write(read), bytes);

    const ControllerConstant& constant = *read.GetControllerConstant();
    ASSERT_EQ(constant.m_LayerArray.size, 2u);
    EXPECT_EQ(read.LookupString(constant.m_LayerArray[1]->m_Binding), "Upper");
    // A hash that is not in the table gives an empty string, not an error.
    EXPECT_EQ(read.LookupString(12345u), "");
    const StateMachineConstant& machine = *constant.m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateConstantArray.size, 3u);
    // Motion sets the state lacks read back as empty trees; each node has both blend records.
    const StateConstant& move = *machine.m_StateConstantArray[1];
    // The state was built with a single tree and a null, yet both sets are counted after the read.
    EXPECT_EQ(move.m_MotionSetCount, 2u);
    const BlendTreeNodeConstant& root = *move.m_BlendTreeConstantArray[0]->m_NodeArray[0];
    EXPECT_EQ(root.m_BlendType, 0u);
    ASSERT_FALSE(root.m_Blend1dData.IsNull());
    EXPECT_EQ(root.m_Blend1dData->m_ChildThresholdArray.size, 3u);
    ASSERT_FALSE(root.m_Blend2dData.IsNull());
    EXPECT_EQ(root.m_Blend2dData->m_ChildPositionArray.size, 0u);
    // Strafe's first tree is the mirror case of Move's: three 2D positions and an empty 1D record,
    // where Move has three thresholds and no positions.
    const BlendTreeNodeConstant& plane = *machine.m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    ASSERT_FALSE(plane.m_Blend1dData.IsNull());
    EXPECT_EQ(plane.m_Blend1dData->m_ChildThresholdArray.size, 0u);
    EXPECT_EQ(plane.m_Blend2dData->m_ChildPositionArray.size, 3u);
}

TEST_F(AnimatorControllerTest, StoredSizeBeyondTheFileReservesNothing)
{
    std::vector<uint8_t> bytes = Write(MakeLocomotion());
    const uint32_t huge = 0x7FFFFFF0u;
    // The size field is at offset 8, after the name "ctl" (four bytes of length, three letters,
    // one of padding). The value is just under 2 GiB, far more than the bytes that follow, and the
    // load must still succeed with a single block in the allocator.
    std::memcpy(bytes.data() + 8, &huge, 4);
    AnimatorController& read = Read(bytes);
    EXPECT_NE(read.GetControllerConstant(), nullptr);
    EXPECT_EQ(read.GetAllocator().GetBlockCount(), 1);
}

TEST_F(AnimatorControllerTest, MismatchedMotionSetCountsAreRefused)
{
    AnimatorController& controller = MakeLocomotion();
    std::vector<uint8_t> bytes = Write(controller);
    // The Idle state's leaf list count (2, stored again after its tree indices) made 1.
    bool patched = false;
    // Goes in steps of four because counts and indices lie on word boundaries, and stops while
    // four whole words are left to read. Only the first match is patched.
    for (size_t at = 0; at + 16 <= bytes.size() && !patched; at += 4)
    {
        // Count 2, two tree indices (0 and -1), count 2: the first state's two arrays.
        if (ReadU32(bytes, at) == 2u && ReadU32(bytes, at + 4) == 0u && ReadU32(bytes, at + 8) == 0xFFFFFFFFu &&
            ReadU32(bytes, at + 12) == 2u)
        {
            const uint32_t one = 1;
            std::memcpy(bytes.data() + at + 12, &one, 4);
            patched = true;
        }
    }
    // Without a match the bytes would still be valid, so the test stops here instead of checking
    // an unbroken controller.
    ASSERT_TRUE(patched);
    LogCapture capture;
    // The capture is set up before this read, which is where the refusal is logged. The controller
    // object itself survives; only its constant is missing, and the message already uses the
    // stored name "ctl".
    AnimatorController& read = Read(bytes);
    EXPECT_EQ(read.GetControllerConstant(), nullptr);
    EXPECT_TRUE(capture.Contains("AnimatorController 'ctl' has a broken constant (a stored count does not match its array)"));
}

TEST_F(AnimatorControllerTest, MutatedStoredControllersLoadWholeOrAreRefused)
{
    const std::vector<uint8_t> seed = Write(MakeLocomotion());
    // A fixed seed gives the same sequence of mutations on every run, so a failure can be
    // repeated.
    std::mt19937 random(99);
    LogCapture capture;
    int refused = 0;
    for (int i = 0; i < 600; ++i)
    {
        // Two outcomes are accepted: no constant at all, or one that passes the full check. A
        // constant that is present but broken fails the test.
        AnimatorController& read = Read(MutateSeed(seed, random));
        if (read.GetControllerConstant() == nullptr)
            ++refused;
        else
        {
            std::string error;
            ASSERT_TRUE(CheckControllerConstant(*read.GetControllerConstant(), nullptr, error)) << error;
        }
        // Destroyed right away so that 600 controllers do not pile up. The pop_back is correct
        // because Read has just added this controller's ID as the last one.
        DestroyObject(&read);
        m_Made.pop_back();
    }
    // If no mutation were refused, the loop would have tested only the accepting path.
    EXPECT_GT(refused, 0);
}

TEST_F(AnimatorControllerTest, ClipChangesReachTheUsersAndUnresolvedClipsAreSkipped)
{
    AnimationClip& walk = Make<AnimationClip>(kClassAnimationClip, "Walk");
    AnimationClip& run = Make<AnimationClip>(kClassAnimationClip, "Run");
    AnimatorController& controller = MakeController();
    ConstantFactory factory(&controller.GetAllocator());
    // The empty reference stands between the two clips on purpose: Run is reached only if linking
    // goes on past it.
    controller.AdoptControllerConstant(Locomotion(factory), 0, {},
                                       {PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(), PPtr<AnimationClip>(&run)});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(controller.GetAnimationSet(), nullptr);
    ControllerUserProbe& user = MakeUser(controller);
    // Each clip is linked separately, so a change of one adds exactly one message.
    run.NotifyMotionUsers();
    EXPECT_EQ(user.heard, 1);
    walk.NotifyMotionUsers();
    EXPECT_EQ(user.heard, 2);
    // A second awake keeps the set it has.
    AnimationSetBindings* set = controller.GetAnimationSet();
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(controller.GetAnimationSet(), set);
}

TEST_F(AnimatorControllerTest, DestroyingTellsUsersWhileTheConstantIsWhole)
{
    AnimatorController& controller = MakeLocomotion();
    ControllerUserProbe& user = MakeUser(controller);
    ControllerUserProbe& other = MakeUser(controller);
    uint32_t layers = 0;
    // The first user leaves the list inside the message: the other is still told.
    user.onHeard = [&] {
        if (user.heard == 1)
        {
            layers = controller.GetControllerConstant()->m_LayerArray.size;
            user.node.Unlink();
        }
    };
    // The ID has to be taken first, as the reference is dead after DestroyObject. It is then
    // removed from m_Made; the find must succeed, because erasing the end iterator is undefined.
    const InstanceID id = controller.GetInstanceID();
    DestroyObject(&controller);
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), id));
    EXPECT_EQ(layers, 2u);
    EXPECT_EQ(user.heard, 1);
    // Destroying sends the message twice. The user that stayed in the list hears both and is
    // unlinked afterwards, while the one that left hears only the first.
    EXPECT_EQ(other.heard, 2);
    EXPECT_FALSE(other.node.IsLinked());
}

TEST_F(AnimatorControllerTest, OverrideWithoutControllerGivesNoSetAndDropsItsPairs)
{
    AnimationClip& walk = MakeClip("Walk");
    AnimationClip& sprint = MakeClip("Sprint");
    AnimatorController& controller = MakePlaying({&walk});
    AnimatorOverrideController& override = MakeOverride();
    override.SetController(PPtr<RuntimeAnimatorController>(&controller));
    override.SetClipByName("Walk", PPtr<AnimationClip>(&sprint));
    EXPECT_NE(override.GetAnimationSet(), nullptr);
    EXPECT_EQ(override.LookupString(NameID("Base")), "Base");
    override.SetController(PPtr<RuntimeAnimatorController>());
    EXPECT_EQ(override.GetControllerConstant(), nullptr);
    // The order of these checks matters. Clearing the controller keeps the stored pair; it is the
    // request for the animation set on the next line that drops it.
    EXPECT_EQ(override.GetClips().size(), 1u);
    EXPECT_EQ(override.GetAnimationSet(), nullptr);
    EXPECT_TRUE(override.GetClips().empty());
    EXPECT_EQ(override.LookupString(NameID("Base")), "");
}

TEST_F(AnimatorControllerTest, OverrideListsEffectiveClipsAndLinksStoredOverrides)
{
    AnimationClip& walk = MakeClip("Walk");
    AnimationClip& run = MakeClip("Run");
    AnimationClip& sprint = MakeClip("Sprint");
    AnimatorController& controller = MakePlaying({&walk, &run});
    AnimatorOverrideController& override = MakeOverride();
    override.SetController(PPtr<RuntimeAnimatorController>(&controller));
    // No entry yet: the clip plays itself, and asking for its override gives none.
    EXPECT_EQ(override.GetClipByName("Walk", true).GetInstanceID(), 0);
    EXPECT_EQ(IDs(override.GetAnimationClips()), IDs(controller.GetAnimationClips()));
    override.SetClip(PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(&sprint));
    // An empty override still makes an entry for Run. The effective list falls back to the
    // original clip, while the list to link shows the stored 0.
    override.SetClipByName("Run", PPtr<AnimationClip>());
    EXPECT_EQ(IDs(override.GetAnimationClips()), (std::vector<InstanceID>{sprint.GetInstanceID(), run.GetInstanceID()}));
    EXPECT_EQ(IDs(override.GetClipsToLink()), (std::vector<InstanceID>{sprint.GetInstanceID(), 0}));
    EXPECT_EQ(override.GetClipByName("Walk", false).GetInstanceID(), sprint.GetInstanceID());
    // With true the answer is the clip that really plays, here Run itself because its override is
    // empty; with false it is the stored override, 0. The fallback needs an entry: before Walk had
    // one, true gave 0 as well.
    EXPECT_EQ(override.GetClipByName("Run", true).GetInstanceID(), run.GetInstanceID());
    EXPECT_EQ(override.GetClipByName("Run", false).GetInstanceID(), 0);
    EXPECT_EQ(override.GetClip(PPtr<AnimationClip>(&walk), true).GetInstanceID(), sprint.GetInstanceID());

    // The set links the stored overrides: the replaced Walk and the empty Run tell nobody.
    ControllerUserProbe& user = MakeUser(override);
    ASSERT_NE(override.GetAnimationSet(), nullptr);
    walk.NotifyMotionUsers();
    run.NotifyMotionUsers();
    // The wrapped controller has its own links to Walk and Run and passes their changes on, so the
    // count is taken as a base. Sprint is known only to the override and must add exactly one.
    const int fromController = user.heard;
    sprint.NotifyMotionUsers();
    EXPECT_EQ(user.heard, fromController + 1);
}

TEST_F(AnimatorControllerTest, OverrideUsersReadTheirSetWhileTheyAreTold)
{
    AnimationClip& walk = MakeClip("Walk");
    AnimationClip& sprint = MakeClip("Sprint");
    AnimatorController& controller = MakePlaying({&walk});
    AnimatorOverrideController& override = MakeOverride();
    override.SetController(PPtr<RuntimeAnimatorController>(&controller));
    ControllerUserProbe& user = MakeUser(override);
    // An animator holds the set it was bound with until it is told to drop it
    // (the sanitizer run sees a read of a freed set).
    AnimationSetBindings* bound = override.GetAnimationSet();
    ASSERT_NE(bound, nullptr);
    size_t seen = 0;
    user.onHeard = [&] {
        // The added 1 makes seen positive even when the set has no bindings, so seen > 0 means
        // that the set was read. Clearing bound keeps a later message from touching a set that may
        // be gone.
        if (bound != nullptr)
            seen = bound->floatBindings.size() + bound->transformBindings.size() + 1;
        bound = nullptr;
    };
    // Changing an override replaces the set, and the users must be told before the old one is
    // released.
    override.SetClipByName("Walk", PPtr<AnimationClip>(&sprint));
    EXPECT_EQ(user.heard, 1);
    EXPECT_GT(seen, 0u);
}

TEST_F(AnimatorControllerTest, OverrideFindsOriginalsByTheirName)
{
    AnimationClip& first = MakeClip("Idle");
    AnimationClip& second = MakeClip("Idle");
    AnimationClip& replacement = MakeClip("Rest");
    AnimatorController& controller = MakePlaying({&first, &second});
    AnimatorOverrideController& override = MakeOverride();
    override.SetController(PPtr<RuntimeAnimatorController>(&controller));
    // The second clip is passed, but the pair is looked up by the name "Idle", which the first
    // clip also has. The single entry is therefore stored under the first one.
    override.SetClip(PPtr<AnimationClip>(&second), PPtr<AnimationClip>(&replacement));
    ASSERT_EQ(override.GetClips().size(), 1u);
    EXPECT_EQ(override.GetClips()[0].m_OriginalClip.GetInstanceID(), first.GetInstanceID());
}

TEST_F(AnimatorControllerTest, OverrideRefusesChainsBackToItselfAndOtherObjects)
{
    AnimatorController& controller = MakePlaying({});
    AnimatorOverrideController& outer = MakeOverride("outer");
    AnimatorOverrideController& inner = MakeOverride("inner");
    inner.SetController(PPtr<RuntimeAnimatorController>(&controller));
    outer.SetController(PPtr<RuntimeAnimatorController>(&inner));
    // Added after the chain is set up, so the messages of those calls are not counted.
    ControllerUserProbe& user = MakeUser(inner);
    // The same controller again: nothing, not even a message.
    inner.SetController(PPtr<RuntimeAnimatorController>(&controller));
    EXPECT_EQ(user.heard, 0);
    LogCapture capture;
    // Outer already wraps inner, so this would close the loop inner, outer, inner. Wrapping
    // itself, two lines further down, is the shortest such loop.
    inner.SetController(PPtr<RuntimeAnimatorController>(&outer));
    EXPECT_TRUE(capture.Contains("AnimatorOverrideController 'inner' cannot wrap a controller that leads back to it."));
    inner.SetController(PPtr<RuntimeAnimatorController>(&inner));
    AnimationClip& clip = MakeClip("Clip");
    // Given by ID because a pointer to a clip would not compile as a controller reference; the
    // type can be checked only when the ID is resolved.
    inner.SetController(PPtr<RuntimeAnimatorController>(clip.GetInstanceID()));
    EXPECT_TRUE(capture.Contains("AnimatorOverrideController 'inner' can only wrap a RuntimeAnimatorController."));
    // A refused call changes nothing: the earlier controller stays in place and the users hear no
    // message.
    EXPECT_EQ(inner.GetController().GetInstanceID(), controller.GetInstanceID());
    EXPECT_EQ(user.heard, 0);
    // The nested one plays the inner one's constant and effective clips.
    EXPECT_EQ(outer.GetControllerConstant(), controller.GetControllerConstant());
}

TEST_F(AnimatorControllerTest, OverrideUsersHearOfTheWrappedControllerAndItsClips)
{
    AnimationClip& walk = MakeClip("Walk");
    AnimatorController& controller = MakePlaying({&walk});
    AnimatorOverrideController& override = MakeOverride();
    override.SetController(PPtr<RuntimeAnimatorController>(&controller));
    ControllerUserProbe& user = MakeUser(override);
    ASSERT_NE(override.GetAnimationSet(), nullptr);
    // Through the wrapped controller and through the override's own link to the clip.
    walk.NotifyMotionUsers();
    EXPECT_EQ(user.heard, 2);
    // Released, then rebuilt on the next request.
    EXPECT_NE(override.GetAnimationSet(), nullptr);
    const InstanceID id = controller.GetInstanceID();
    DestroyObject(&controller);
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), id));
    // The two messages from the clip plus the two that a controller sends while it is destroyed.
    EXPECT_EQ(user.heard, 4);
    // The override still exists, but its reference no longer leads to a controller, so there is
    // nothing to build a set from.
    EXPECT_EQ(override.GetAnimationSet(), nullptr);
}

TEST_F(AnimatorControllerTest, OverrideRoundTripsByteForByte)
{
    AnimationClip& walk = MakeClip("Walk");
    AnimationClip& run = MakeClip("Run");
    AnimatorController& controller = MakePlaying({&walk, &run});
    AnimatorOverrideController& override = MakeOverride("ov");
    override.SetController(PPtr<RuntimeAnimatorController>(&controller));
    override.SetClipByName("Walk", PPtr<AnimationClip>(&run));
    // An entry with an empty override is stored like any other, which is why two pairs are
    // expected.
    override.SetClipByName("Run", PPtr<AnimationClip>());
    const std::vector<uint8_t> bytes = Write(override);
    // "ov" 8, the controller 8, the count 4, two pairs of two references.
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 2u * 16u);
    EXPECT_EQ(ReadU32(bytes, 16), 2u);
    // Loaded by hand because Read makes a plain AnimatorController. The wrapped controller is
    // still alive, so the stored reference leads back to the same object.
    AnimatorOverrideController& read = MakeOverride("read");
    DeserializeObjectFromBytes(read, bytes, 0);
    read.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read.GetController().GetInstanceID(), controller.GetInstanceID());
    EXPECT_EQ(Write(read), bytes);
}
}
