// The managed LODGroup's internal calls on a group made from script: forced
// levels reach the manager entry, bounds recalculation reaches the group.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// Reads the scenario class's static Shared field. For a field of reference type Mono stores the
// object reference at the given address. The tests call it after the AddShared scenario, which has
// to have filled the field.
MonoObject* SharedGroup()
{
    MonoClass* klass = ScenarioClass("LODGroupScenarios");
    MonoClassField* field = mono_class_get_field_from_name(klass, "Shared");
    MonoObject* shared = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &shared);
    return shared;
}

// Counts entries whose whole text equals the message since the log was last cleared.
size_t CountMessage(const std::string& message)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        count += entry.message == message ? 1 : 0;
    return count;
}
}

TEST(ObjectModel, ScriptForcesLevelsOfALODGroup)
{
    ASSERT_EQ(RunScenario("LODGroupScenarios", "AddShared"), "");
    MonoObject* shared = SharedGroup();
    LODGroup* group = ScriptingObjectToObject<LODGroup>(shared);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetLODCount(), 3);
    // The index must be above 0 before it is used to fetch the manager's entry.
    ASSERT_GT(group->GetLODGroupManagerIndex(), 0);
    // A reference, not a copy, so each check below reads what the latest script call left in the
    // manager. It relies on the entry staying where it is while the scenarios run.
    const LODGroupManager::Entry& entry = GetLODGroupManager().GetEntry(group->GetLODGroupManagerIndex());

    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("LODGroupScenarios", "ForceLevelTwo", shared), "");
    // The mask has one bit for each level, so level 2 is 1 << 2 = 4.
    EXPECT_EQ(entry.forceLODMask, 4u);
    ASSERT_EQ(RunScenario("LODGroupScenarios", "ForceLevelThree", shared), "");
    // With three levels the valid numbers are 0 to 2. Asking for 3 is refused with one message,
    // and the earlier mask of 4 stays.
    EXPECT_EQ(entry.forceLODMask, 4u);
    EXPECT_EQ(CountMessage("SetLODs: Attempting to force a LOD outside the number available LODs"), 1u);
    ASSERT_EQ(RunScenario("LODGroupScenarios", "StopForcing", shared), "");
    // An empty mask means that no level is forced.
    EXPECT_EQ(entry.forceLODMask, 0u);

    // No renderer in any level: the origin and size 1.
    group->SetLocalReferencePoint(Vector3f(3.0f, 2.0f, 1.0f));
    // This size and the reference point above differ from the expected results, so the checks can
    // pass only if the recalculation really wrote both.
    group->SetSize(9.0f);
    ASSERT_EQ(RunScenario("LODGroupScenarios", "Recalculate", shared), "");
    EXPECT_EQ(group->GetLocalReferencePoint(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(group->GetSize(), 1.0f);
}

TEST(ObjectModel, ScriptCallsOnADestroyedLODGroupRaise)
{
    EXPECT_EQ(RunScenario("LODGroupScenarios", "CallsOnADestroyedGroupRaise"), "");
}
