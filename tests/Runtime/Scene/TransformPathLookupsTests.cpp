// Path and name lookups: relative paths with ".." and backtracking, lookups
// from the scene's active objects, name search and path strings.
#include "Runtime/Scene/TransformPathLookups.h"
#include "tests/Runtime/Scene/TransformTestHelpers.h"

namespace
{
// Cube
//   Arm (first)  - Finger
//   Arm (second) - Hand
//   ..x
//   Hidden (inactive)
// Cube1
class TransformPathLookupsTest : public SceneTest
{
protected:
    // Runs before every test, so each one gets its own tree and can add roots or tags without
    // touching the others. The base set-up comes first, before any object is made.
    void SetUp() override
    {
        SceneTest::SetUp();
        cube = &Root("Cube");
        arm1 = &Child("Arm", *cube);
        finger = &Child("Finger", *arm1);
        arm2 = &Child("Arm", *cube);
        hand = &Child("Hand", *arm2);
        dots = &Child("..x", *cube);
        hidden = &Child("Hidden", *cube, {}, false);
        cube1 = &Root("Cube1");
    }

public:
    // Public because the path table forms pointers such as &T::cube through the fixture's own
    // name, which C++ does not allow a derived test class to do for protected members.
    Transform* cube;
    Transform* arm1;
    Transform* finger;
    Transform* arm2;
    Transform* hand;
    Transform* dots;
    Transform* hidden;
    Transform* cube1;
};

// One row of the relative path table. It names fixture fields instead of holding objects; the
// fields are read through the running test when the row is checked.
struct PathCase
{
    Transform* TransformPathLookupsTest::*from;
    const char* path;
    Transform* TransformPathLookupsTest::*expected; // null member: no result
};
}

TEST_F(TransformPathLookupsTest, RelativePaths)
{
    typedef TransformPathLookupsTest T;
    const PathCase cases[] = {
        {&T::cube, "", &T::cube},
        {&T::cube, "..", nullptr},
        {&T::cube, "../Cube1", nullptr},
        {&T::cube, "Arm", &T::arm1},
        {&T::cube, "Arm/Hand", &T::hand}, // the first Arm has no Hand: the search backtracks
        {&T::cube, "Arm/Finger", &T::finger},
        {&T::cube, "Ar", nullptr},
        {&T::cube, "Arm/Nope", nullptr},
        {&T::cube, "Hidden", &T::hidden}, // inactive children are found
        {&T::cube, "..x", &T::dots},      // two dots and more is a name
        {&T::hand, "..", &T::arm2},
        {&T::hand, "../../Arm/Finger", &T::finger},
        {&T::hand, "/Cube1", &T::cube1},
        {&T::hand, "/Cube/Arm/Hand", &T::hand},
    };
    for (const PathCase& c : cases)
    {
        // A null member pointer must not be applied to an object, so it is tested first and turned
        // into a null Transform, as in the row that asks for ".." from the root Cube.
        Transform* expected = c.expected != nullptr ? this->*c.expected : nullptr;
        EXPECT_EQ(FindRelativeTransformWithPath(*(this->*c.from), c.path), expected) << c.path;
    }
}

TEST_F(TransformPathLookupsTest, ActivePaths)
{
    EXPECT_EQ(FindActiveTransformWithPath("Cube"), cube);
    // Names are compared whole: Cube comes first and is a prefix of Cube1, but must not be taken
    // for it.
    EXPECT_EQ(FindActiveTransformWithPath("Cube1"), cube1);
    EXPECT_EQ(FindActiveTransformWithPath("/Cube1"), cube1);
    EXPECT_EQ(FindActiveTransformWithPath("Cube/Arm/Hand"), hand);
    // A relative path may start at any active object; an absolute one only at roots.
    EXPECT_EQ(FindActiveTransformWithPath("Arm/Hand"), hand);
    EXPECT_EQ(FindActiveTransformWithPath("/Arm/Hand"), nullptr);
    // The relative lookup does find Hidden from cube; here an inactive object is no result,
    // neither at the end of a path nor by its bare name.
    EXPECT_EQ(FindActiveTransformWithPath("Cube/Hidden"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("Hidden"), nullptr);
    // An empty path has no starting object to return here, unlike the relative lookup, which gives
    // back the object it was called on.
    EXPECT_EQ(FindActiveTransformWithPath(""), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("/"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("Cube2"), nullptr);
}

TEST_F(TransformPathLookupsTest, TaggedObjectsAreTriedFirst)
{
    // The untagged Dup is created first, so a search purely in creation order would return it and
    // the test would fail.
    Root("Dup");
    Transform& tagged = Root("Dup");
    tagged.GetGameObjectPtr()->SetTag(5);
    EXPECT_EQ(FindActiveTransformWithPath("Dup"), &tagged);
}

TEST_F(TransformPathLookupsTest, NameSearchAndPathStrings)
{
    // The search includes the object it starts from, not just its descendants.
    EXPECT_EQ(FindTransformByNameRecursive(*cube, "Cube"), cube);
    EXPECT_EQ(FindTransformByNameRecursive(*cube, "Hand"), hand);
    // Two children are called Arm; the earlier one wins. The next check shows that case matters.
    EXPECT_EQ(FindTransformByNameRecursive(*cube, "Arm"), arm1);
    EXPECT_EQ(FindTransformByNameRecursive(*cube, "hand"), nullptr);

    EXPECT_EQ(CalculateTransformPath(hand, cube), "Arm/Hand");
    EXPECT_EQ(CalculateTransformPath(hand, nullptr), "Cube/Arm/Hand");
    // cube1 is not an ancestor of hand, so the walk never meets it and runs up to the root, giving
    // the same string as a null stop object.
    EXPECT_EQ(CalculateTransformPath(hand, cube1), "Cube/Arm/Hand");
    EXPECT_EQ(CalculateTransformPath(cube, cube), "");
    EXPECT_EQ(CalculateTransformPath(nullptr, cube), "");

    std::string path;
    // No slash is put in front of the first name; one is added only when the path already holds
    // something.
    AppendTransformPath(path, "A");
    EXPECT_EQ(path, "A");
    AppendTransformPath(path, "B");
    EXPECT_EQ(path, "A/B");
}

TEST_F(TransformPathLookupsTest, NestingDeeperThanTwoThousandCallsIsCutOff)
{
    Transform& top = Root("Deep");
    Transform* level = &top;
    // Makes one level more than the limit, so the deepest "n" lies at depth 2001 and really exists
    // when the longer path is tried.
    for (int i = 0; i < 2001; i++)
        level = &Child("n", *level);

    std::string path = "n";
    // Starting at 1 adds 1999 names to the first, which makes 2000 in all, the longest path that
    // still succeeds.
    for (int i = 1; i < 2000; i++)
        path += "/n";
    Transform* found = FindRelativeTransformWithPath(top, path.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetDepth(), 2000);
    // Now 2001 names. An object exists at that depth, so the null result comes from the limit and
    // not from a missing child.
    path += "/n";
    EXPECT_EQ(FindRelativeTransformWithPath(top, path.c_str()), nullptr);
    // The counter is back at zero afterwards.
    EXPECT_EQ(FindRelativeTransformWithPath(top, "n/n"), top.GetChild(0)->GetChild(0));
}
