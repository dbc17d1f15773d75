// The internal calls the physics components register: every managed class has
// all of its calls, each name once, in the forms scripts look them up by.
#include <map>
#include <set>
#include <string>
#include "Runtime/Objects/ModuleRegistry.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
// Gathers the calls of the three physics modules as class name to set of call names, checking each
// entry on the way. A name is split at its first "::", so
// "NorvaEngine.WheelCollider::GetGroundHit" is filed as "GetGroundHit" under
// "NorvaEngine.WheelCollider". The checks are EXPECTs because gtest's ASSERT macros cannot be used
// in a function that returns a value.
std::map<std::string, std::set<std::string>> PhysicsCallsByClass()
{
    std::map<std::string, std::set<std::string>> calls;
    for (const ModuleDescription* module : GetRegisteredModules())
    {
        const std::string name = module->name;
        if (name != "colliderbindings" && name != "rigidbodybindings" && name != "jointbindings")
            continue;
        for (const InternalCallEntry& call : module->internalCalls)
        {
            const std::string full = call.name;
            const size_t colons = full.find("::");
            EXPECT_NE(call.function, nullptr) << full;
            EXPECT_TRUE(call.allocates) << full;
            EXPECT_NE(colons, std::string::npos) << full;
            // Without this skip, npos + 2 would wrap round to 1 and file a bogus class and call.
            if (colons == std::string::npos)
                continue;
            // insert reports false for a name already in the set. The map spans all three modules,
            // so a call registered twice in different modules is caught too.
            EXPECT_TRUE(calls[full.substr(0, colons)].insert(full.substr(colons + 2)).second) << "twice: " << full;
        }
    }
    return calls;
}
}

TEST(PhysicsBindingTable, EveryManagedClassHasItsCalls)
{
    const std::map<std::string, std::set<std::string>> calls = PhysicsCallsByClass();
    // These are counts of distinct names per class and must change together with the registered
    // calls.
    const std::map<std::string, size_t> expected = {
        {"NorvaEngine.Collider", 12},          {"NorvaEngine.BoxCollider", 4},          {"NorvaEngine.SphereCollider", 4},
        {"NorvaEngine.CapsuleCollider", 8},    {"NorvaEngine.RaycastCollider", 4},      {"NorvaEngine.MeshCollider", 6},
        {"NorvaEngine.WheelCollider", 23},     {"NorvaEngine.CharacterController", 17}, {"NorvaEngine.Rigidbody", 62},
        {"NorvaEngine.ConstantForce", 8},      {"NorvaEngine.PhysicMaterial", 17},      {"NorvaEngine.Joint", 16},
        {"NorvaEngine.HingeJoint", 14},        {"NorvaEngine.SpringJoint", 8},          {"NorvaEngine.CharacterJoint", 16},
        {"NorvaEngine.ConfigurableJoint", 56},
    };
    for (const auto& [klass, count] : expected)
    {
        const auto found = calls.find(klass);
        // Stops here for a missing class, since the next line dereferences the iterator.
        ASSERT_NE(found, calls.end()) << klass;
        EXPECT_EQ(found->second.size(), count) << klass;
    }
    // The loop only looks up expected classes; this catches a registered class that the table does
    // not list.
    EXPECT_EQ(calls.size(), expected.size());
}

TEST(PhysicsBindingTable, ValueTypesCrossByPointerAndPairsAreComplete)
{
    const std::map<std::string, std::set<std::string>> calls = PhysicsCallsByClass();
    // at() throws for a class that has no calls, which gtest reports as a failure of this test.
    const auto has = [&](const char* klass, const char* name) { return calls.at(klass).count(name) != 0; };
    for (const char* name : {"INTERNAL_get_center", "INTERNAL_set_center"})
        for (const char* klass : {"NorvaEngine.BoxCollider", "NorvaEngine.SphereCollider", "NorvaEngine.CapsuleCollider",
                                  "NorvaEngine.RaycastCollider", "NorvaEngine.WheelCollider", "NorvaEngine.CharacterController"})
            EXPECT_TRUE(has(klass, name)) << klass << "::" << name;
    EXPECT_TRUE(has("NorvaEngine.Rigidbody", "INTERNAL_CALL_SweepTestAll"));
    EXPECT_TRUE(has("NorvaEngine.Collider", "INTERNAL_CALL_Internal_Raycast"));
    EXPECT_TRUE(has("NorvaEngine.ConfigurableJoint", "INTERNAL_set_slerpDrive"));
    EXPECT_TRUE(has("NorvaEngine.WheelCollider", "GetGroundHit"));
    // Every setter has its getter.
    for (const auto& [klass, names] : calls)
        for (const std::string& name : names)
        {
            // The prefix may stand inside the name: in "INTERNAL_set_center" it is found at 9, and
            // the name sought is "INTERNAL_get_center". A getter without a setter passes.
            const size_t at = name.find("set_");
            if (at == std::string::npos)
                continue;
            std::string getter = name;
            getter.replace(at, 4, "get_");
            EXPECT_EQ(names.count(getter), 1u) << klass << "::" << name;
        }
}
