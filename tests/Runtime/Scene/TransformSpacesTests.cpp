// World values, conversions, transform types and the matrix cache, checked
// against a reference computed independently (generate_transform_reference.py)
// and against the edge cases of the conversions.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include "tests/Runtime/Scene/TransformTestHelpers.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// TEST_F takes the suite name from the fixture name, so the alias gives these tests a suite of
// their own without a new class.
typedef SceneTest TransformSpacesTest;

// An absolute tolerance per element: the reference holds doubles, while the transforms under test
// work in floats.
const double kReferenceTolerance = 1e-5;

// One node of the reference file. Parent and the local position, rotation and scale are the input
// for building the object; type and the double arrays are the results expected from it. A negative
// parent marks a root, otherwise it is an index into the same hierarchy.
struct ReferenceNode
{
    int parent;
    int type;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    double worldPosition[3];
    double worldRotation[4];
    double lossyScale[3];
    double localToWorld[16];
    double worldToLocal[16];
    double point[3];
    double inversePoint[3];
};

struct Reference
{
    // The one point fed to both TransformPoint and InverseTransformPoint for every node; the
    // results differ per node and are stored there.
    Vector3f probe;
    std::vector<std::vector<ReferenceNode>> hierarchies;
};

// The count is deduced from the array, so each field reads exactly as many numbers as it holds: 3,
// 4 or 16.
template<size_t N>
void ReadDoubles(std::istream& in, double (&values)[N])
{
    for (double& v : values)
        in >> v;
}

// Reads the file line by line and picks the action by the first word. A "hierarchy" line opens a
// new list and the "node" lines after it fill that list, so it has to come before its nodes:
// back() on an empty vector is undefined. Lines of another kind are skipped.
Reference LoadReference()
{
    Reference reference;
    const std::string path = std::string(NORVA_SCENE_TEST_DATA_DIR) + "/TransformReference.txt";
    std::ifstream file(path);
    // A fatal ASSERT cannot be used in a function that returns a value. With no file the result
    // stays empty, and the caller's check of the hierarchy count ends the test.
    EXPECT_TRUE(file.good()) << path;
    std::string line;
    while (std::getline(file, line))
    {
        // Bars only separate groups of numbers; as spaces they are skipped by the stream
        // extraction.
        std::replace(line.begin(), line.end(), '|', ' ');
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "probe")
            in >> reference.probe.x >> reference.probe.y >> reference.probe.z;
        else if (kind == "hierarchy")
            reference.hierarchies.emplace_back();
        else if (kind == "node")
        {
            ReferenceNode node;
            // The index is read only to get past it. A node's real index is its place in the list,
            // so the file must list nodes in index order for the parent numbers to fit.
            int index;
            in >> index >> node.parent >> node.type;
            in >> node.position.x >> node.position.y >> node.position.z;
            in >> node.rotation.x >> node.rotation.y >> node.rotation.z >> node.rotation.w;
            in >> node.scale.x >> node.scale.y >> node.scale.z;
            ReadDoubles(in, node.worldPosition);
            ReadDoubles(in, node.worldRotation);
            ReadDoubles(in, node.lossyScale);
            ReadDoubles(in, node.localToWorld);
            ReadDoubles(in, node.worldToLocal);
            ReadDoubles(in, node.point);
            ReadDoubles(in, node.inversePoint);
            // A failed read leaves the stream in the failed state, so one check after the last
            // field covers them all, including a line that is too short.
            EXPECT_FALSE(in.fail()) << line;
            reference.hierarchies.back().push_back(node);
        }
    }
    return reference;
}

void ExpectNearReference(const float* actual, const double* expected, int count, const char* what, int node)
{
    for (int i = 0; i < count; i++)
        EXPECT_NEAR(actual[i], expected[i], kReferenceTolerance) << what << " of node " << node << ", element " << i;
}

// The product of the split matrices must give the world matrix back.
Matrix4x4f SplitProduct(Transform& t)
{
    // The scale matrix is the right-hand factor: it acts on a point first, and the matrix with
    // rotation and position follows.
    Matrix4x4f matrix, scaleMatrix;
    float uniform;
    t.CalculateTransformMatrixSplitScale(matrix, scaleMatrix, uniform);
    Matrix4x4f product;
    MultiplyMatrices3x4(matrix, scaleMatrix, product);
    return product;
}
}

TEST_F(TransformSpacesTest, RandomHierarchiesAgreeWithTheReference)
{
    const Reference reference = LoadReference();
    // Fatal, because an empty or cut-off reference would otherwise let the loops below pass with
    // little or nothing compared.
    ASSERT_EQ(reference.hierarchies.size(), 10u);
    // The fixed seed makes the shuffled orders repeat from run to run, so a failure can be
    // reproduced.
    std::mt19937 random(7);

    for (const std::vector<ReferenceNode>& nodes : reference.hierarchies)
    {
        std::vector<Transform*> transforms;
        for (size_t i = 0; i < nodes.size(); i++)
        {
            const std::string name = std::string("N").append(std::to_string(i));
            // The parent is looked up among the transforms made so far, so a parent must precede
            // its children in the reference.
            Transform& t = nodes[i].parent < 0 ? Root(name.c_str()) : Child(name.c_str(), *transforms[nodes[i].parent]);
            t.SetLocalTRS(nodes[i].position, nodes[i].rotation, nodes[i].scale);
            transforms.push_back(&t);
        }
        // The first node must be the root of the last one: the uncached reads below invalidate
        // from node 0 and count on reaching the chain from there.
        ASSERT_EQ(transforms.back()->GetRoot().GetInstanceID(), transforms.front()->GetInstanceID());

        std::vector<size_t> order(nodes.size());
        for (size_t i = 0; i < order.size(); i++)
            order[i] = i;

        // Cached: in a random order, so that later reads start from partly built caches; then all from the cache.
        for (int pass = 0; pass < 2; pass++)
        {
            std::shuffle(order.begin(), order.end(), random);
            for (size_t i : order)
            {
                Matrix4x4f m;
                // The call returns the transform type and writes the matrix, so both are checked
                // at once.
                EXPECT_EQ(transforms[i]->CalculateTransformMatrix(m), nodes[i].type) << "node " << i;
                ExpectNearReference(m.GetPtr(), nodes[i].localToWorld, 16, "cached local-to-world", (int)i);
                EXPECT_TRUE(transforms[i]->IsMatrixCacheValid());
            }
        }

        // Uncached: every read starts with the whole tree invalid.
        for (size_t i : order)
        {
            transforms[0]->InvalidateMatrixCacheRecursive();
            Matrix4x4f m;
            EXPECT_EQ(transforms[i]->CalculateTransformMatrixIterative(m), nodes[i].type) << "node " << i;
            ExpectNearReference(m.GetPtr(), nodes[i].localToWorld, 16, "iterative local-to-world", (int)i);
            ExpectNearReference(SplitProduct(*transforms[i]).GetPtr(), nodes[i].localToWorld, 16, "split local-to-world", (int)i);
        }

        for (size_t i = 0; i < nodes.size(); i++)
        {
            Transform& t = *transforms[i];
            const ReferenceNode& node = nodes[i];
            Matrix4x4f worldToLocal;
            t.GetWorldToLocalMatrix(worldToLocal);
            ExpectNearReference(worldToLocal.GetPtr(), node.worldToLocal, 16, "world-to-local", (int)i);
            const Vector3f position = t.GetPosition();
            ExpectNearReference(position.GetPtr(), node.worldPosition, 3, "world position", (int)i);
            const Quaternionf rotation = t.GetRotation();
            ExpectNearReference(rotation.GetPtr(), node.worldRotation, 4, "world rotation", (int)i);
            const Vector3f lossy = t.GetLossyScale();
            ExpectNearReference(lossy.GetPtr(), node.lossyScale, 3, "lossy scale", (int)i);
            const Vector3f point = t.TransformPoint(reference.probe);
            ExpectNearReference(point.GetPtr(), node.point, 3, "transformed point", (int)i);
            const Vector3f inversePoint = t.InverseTransformPoint(reference.probe);
            ExpectNearReference(inversePoint.GetPtr(), node.inversePoint, 3, "inverse-transformed point", (int)i);

            Vector3f p;
            Quaternionf q;
            // The combined getter is held against the two single getters, whose values have just
            // been compared with the reference.
            EXPECT_EQ(t.GetPositionRotationAndType(p, q), node.type);
            EXPECT_EQ(p, position);
            EXPECT_TRUE(q == rotation);
        }

        // A change in the middle of the chain reaches the leaf's cache, and so does undoing it.
        Transform& middle = *transforms[2];
        const Vector3f saved = middle.GetLocalPosition();
        Matrix4x4f m;
        // Fills the leaf's cache before the move. Without a valid cache there, a missing
        // invalidation would go unnoticed.
        transforms[5]->CalculateTransformMatrix(m);
        middle.SetLocalPosition(saved + Vector3f(0.5f, 0, 0));
        transforms[5]->CalculateTransformMatrix(m);
        // Sums the shift of the leaf's world position, elements 12 to 14. The local step of 0.5 is
        // turned and scaled by the levels above, so only a clear change is asked for, not an exact
        // amount.
        EXPECT_GT(std::fabs(m[12] - nodes[5].localToWorld[12]) + std::fabs(m[13] - nodes[5].localToWorld[13]) +
                      std::fabs(m[14] - nodes[5].localToWorld[14]),
                  1e-3);
        middle.SetLocalPosition(saved);
        transforms[5]->CalculateTransformMatrix(m);
        ExpectNearReference(m.GetPtr(), nodes[5].localToWorld, 16, "local-to-world after undo", 5);
        // Called by hand so that the next hierarchy starts with an empty scene. The framework
        // calls it again after the test, so it has to bear repeated calls. The pointers in
        // transforms must not be used after this.
        TearDown();
    }
}

namespace
{
// Scales for a parent and its child, with the type the child must report for both levels together.
struct TypeCase
{
    Vector3f parentScale;
    Vector3f childScale;
    int expected;
};
}

TEST_F(TransformSpacesTest, TransformTypeCombinesTheLevels)
{
    // The rows show how the type is made up: 0 with no scale, 1 for a uniform scale such as
    // (3,3,3), 2 for a non-uniform one, and 4 on top while the number of mirrored levels is odd. A
    // uniform negative scale counts as non-uniform and mirrored, hence 6 for (-2,-2,-2).
    const TypeCase cases[] = {
        {Vector3f(1, -1, 1), Vector3f(2, 2, 2), 6},  // the child's uniform bit gives way to the parent's
        {Vector3f(-1, 1, 1), Vector3f(1, 1, -1), 2}, // two mirrored levels cancel
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0},    {Vector3f(3, 3, 3), Vector3f(1, 1, 1), 1},
        {Vector3f(-2, -2, -2), Vector3f(1, 1, 1), 6}, {Vector3f(-2, -2, -2), Vector3f(-1, -1, -1), 2},
        {Vector3f(2, 2, 2), Vector3f(1, 2, 1), 2},
    };
    for (const TypeCase& c : cases)
    {
        Transform& parent = Root("P");
        Transform& child = Child("C", parent);
        parent.SetLocalScale(c.parentScale);
        child.SetLocalScale(c.childScale);
        Matrix4x4f m, split, scale;
        Vector3f p;
        Quaternionf q;
        float uniform;
        // The type is worked out along several routes, the cached matrix, the position and
        // rotation walk, the split matrices and the iterative matrix, and they must all agree.
        EXPECT_EQ(child.CalculateTransformMatrix(m), c.expected);
        EXPECT_EQ(child.GetPositionRotationAndType(p, q), c.expected);
        EXPECT_EQ(child.CalculateTransformMatrixSplitScale(split, scale, uniform), c.expected);
        // The cached call above has filled both levels; clearing them from the parent down makes
        // the iterative call compute the type itself.
        parent.InvalidateMatrixCacheRecursive();
        EXPECT_EQ(child.CalculateTransformMatrixIterative(m), c.expected);
        TearDown();
    }
}

TEST_F(TransformSpacesTest, InverseOfAZeroScaleGivesZeroInsteadOfInfinity)
{
    // Only x is zero, so the tests can tell the collapsed axis, where 5 becomes 0, from y and z,
    // which must come through unchanged as 2 and 3.
    Transform& parent = Root("P");
    parent.SetLocalScale(Vector3f(0, 1, 1));
    Transform& child = Child("C", parent);
    EXPECT_EQ(parent.InverseTransformPoint(Vector3f(5, 2, 3)), Vector3f(0, 2, 3));
    // The child has no scale of its own, so the zero reaches it only through the parent.
    EXPECT_EQ(child.InverseTransformVector(Vector3f(5, 2, 3)), Vector3f(0, 2, 3));
    Matrix4x4f worldToLocal;
    child.GetWorldToLocalMatrix(worldToLocal);
    // Every element is checked, since an infinity or NaN may sit in one that the single point
    // below does not reveal.
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(std::isfinite(worldToLocal[i]));
    EXPECT_EQ(worldToLocal.MultiplyPoint3(Vector3f(5, 2, 3)), Vector3f(0, 2, 3));
}

TEST_F(TransformSpacesTest, EulerAnglesReadBack)
{
    Transform& t = Root("T");
    t.SetLocalEulerAngles(Vector3f(30, 0, 0));
    ExpectVectorNear(t.GetLocalEulerAngles(), Vector3f(30, 0, 0), 1e-4f);
    // Three different angles bring in the axis order: the getter must undo the same order the
    // setter used. A turn about x alone would read back correctly with any order.
    t.SetLocalEulerAngles(Vector3f(10, 20, 30));
    ExpectVectorNear(t.GetLocalEulerAngles(), Vector3f(10, 20, 30), 1e-4f);
}

TEST_F(TransformSpacesTest, ChangingAChildRebuildsOnlyTheChild)
{
    Transform& parent = Root("P");
    // The quaternion is a turn of 45 degrees about y: 0.38268343 is the sine and 0.92387953 the
    // cosine of 22.5 degrees.
    parent.SetLocalTRS(Vector3f(1, 0, 0), Quaternionf(0, 0.38268343f, 0, 0.92387953f), Vector3f(2, 2, 2));
    Transform& child = Child("C", parent);
    Matrix4x4f m;
    // Both caches are filled first, so the checks after the move show what the move itself did to
    // them.
    parent.CalculateTransformMatrix(m);
    child.CalculateTransformMatrix(m);
    child.SetLocalPosition(Vector3f(0, 1, 0));
    EXPECT_TRUE(parent.IsMatrixCacheValid());
    EXPECT_FALSE(child.IsMatrixCacheValid());

    // The child is rebuilt on top of the parent's cached matrix.
    Matrix4x4f parentMatrix;
    parent.CalculateTransformMatrix(parentMatrix);
    child.CalculateTransformMatrix(m);
    EXPECT_TRUE(child.IsMatrixCacheValid());
    Matrix4x4f local, expected;
    child.GetLocalMatrix(local);
    // The parent's matrix goes on the left: a point passes through the child's local matrix first.
    MultiplyMatrices3x4(parentMatrix, local, expected);
    EXPECT_TRUE(CompareApproximately(m, expected, 1e-6f));
}

TEST_F(TransformSpacesTest, ADeepChainCachesThirtyAncestorsAndComputesTheNextOnItsOwn)
{
    // Builds forty levels, L0 to L39, each a child of the one before. All but the root are moved
    // 0.1 along x.
    std::vector<Transform*> chain;
    chain.push_back(&Root("L0"));
    for (int i = 1; i < 40; i++)
    {
        Transform& t = Child(std::string("L").append(std::to_string(i)).c_str(), *chain.back());
        t.SetLocalPosition(Vector3f(0.1f, 0, 0));
        chain.push_back(&t);
    }
    // Clears the whole chain from the root, so the caches found valid at the end come from the
    // single read that follows.
    chain[0]->InvalidateMatrixCacheRecursive();
    Matrix4x4f m;
    // Ancestors 1 to 30 are levels 38 to 9, and the next one, level 8, is computed and cached by
    // itself. Levels 0 to 7 stay invalid yet still count: 39 steps of 0.1 give the 3.9 expected in
    // element 12.
    chain[39]->CalculateTransformMatrix(m);
    EXPECT_NEAR(m[12], 3.9f, 1e-5f);
    // The leaf is level 39; its 31st ancestor is level 8.
    for (int level = 0; level < 40; level++)
        EXPECT_EQ(chain[level]->IsMatrixCacheValid(), level >= 8) << level;
}

TEST_F(TransformSpacesTest, ZeroRotationIsTheIdentityOnlyForNormalisingSetters)
{
    // The parent is left unrotated, so the world rotation being set and the local one being read
    // are the same.
    Transform& parent = Root("P");
    Transform& t = Child("T", parent);
    // A zero quaternion has no length to divide by, so the normalising setter falls back to the
    // identity. The raw setter below stores the zeros as given.
    t.SetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_TRUE(t.GetLocalRotation() == Quaternionf(0, 0, 0, 1));
    t.SetRotationRaw(Quaternionf(0, 0, 0, 0));
    EXPECT_TRUE(t.GetLocalRotation() == Quaternionf(0, 0, 0, 0));
    // The raw call has just left zeros behind, so the identity expected here must come from this
    // setter and not from the first one.
    t.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_TRUE(t.GetLocalRotation() == Quaternionf(0, 0, 0, 1));
}

TEST_F(TransformSpacesTest, WorldSettersWriteLocalValuesUnderTheParent)
{
    Transform& parent = Root("P");
    // Rotation and non-uniform scale on the parent make world and local values differ, so a setter
    // that stored the world value unconverted would fail.
    parent.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.7f, 0.2f, 0.6f), Vector3f(2, 3, 4));
    Transform& t = Child("T", parent, {kListenerClassID});
    // Drops whatever creation and set-up logged, so that the next check sees only the three
    // setters.
    TakeLog();

    t.SetPosition(Vector3f(-3, 4, 5));
    ExpectVectorNear(t.GetPosition(), Vector3f(-3, 4, 5), 1e-5f);
    t.SetRotation(Quaternionf(0, 0, 0.6f, 0.8f));
    ExpectQuaternionNear(t.GetRotation(), Quaternionf(0, 0, 0.6f, 0.8f), 1e-6f);
    t.SetPositionAndRotation(Vector3f(1, 1, 1), Quaternionf(0.6f, 0, 0, 0.8f));
    ExpectVectorNear(t.GetPosition(), Vector3f(1, 1, 1), 1e-5f);
    // The number is a mask: 1 for position, 2 for rotation. Setting both together sends a single
    // message with 3, not two messages.
    EXPECT_THAT(TakeLog(), ElementsAre("T:OnTransformChanged:1", "T:OnTransformChanged:2", "T:OnTransformChanged:3"));

    // Silent means no message only: the position read back afterwards must still be the new one.
    t.SetPositionSilently(Vector3f(0, 0, 0));
    EXPECT_THAT(TakeLog(), IsEmpty());
    ExpectVectorNear(t.GetPosition(), Vector3f(0, 0, 0), 1e-5f);

    const Vector3f local(0.5f, -0.25f, 1);
    // Moves the object until its local point lies on the world point. CalculateAlignedPosition
    // gives the object position needed for that, so after the move it must return the position
    // already held.
    t.AlignLocalPointToWorld(Vector3f(7, 8, 9), local);
    ExpectVectorNear(t.TransformPoint(local), Vector3f(7, 8, 9), 1e-4f);
    ExpectVectorNear(t.CalculateAlignedPosition(Vector3f(7, 8, 9), local), t.GetPosition(), 1e-4f);

    const Vector3f direction(0, 0, 1);
    // Directions ignore scale, while the vectors on the next line carry it; each pair of calls
    // must undo itself under the parent's uneven scale.
    ExpectVectorNear(t.InverseTransformDirection(t.TransformDirection(direction)), direction, 1e-6f);
    ExpectVectorNear(t.InverseTransformVector(t.TransformVector(direction)), direction, 1e-5f);
}

TEST_F(TransformSpacesTest, RotateAroundTurnsInWorldSpaceAndIgnoresTinyAxes)
{
    Transform& parent = Root("P");
    // With the parent turned about x, the world y axis is no longer the local one, so a turn made
    // in the wrong space shows.
    parent.SetLocalRotation(Quaternionf(0.6f, 0, 0, 0.8f));
    Transform& t = Child("T", parent, {kListenerClassID});
    const Quaternionf before = t.GetRotation();
    TakeLog();

    // The angle is a full radian, so it is the short axis of length 0.001 that makes the call do
    // nothing: no message and no change.
    t.RotateAround(Vector3f(0, 1e-3f, 0), 1.0f);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_TRUE(t.GetRotation() == before);

    // A quaternion holds the sine and cosine of half the angle; the full angle is a quarter turn
    // in radians.
    const float half = 0.5f * 1.5707964f;
    // The axis has length 2 but must give the same turn as a unit axis. Only the rotation flag is
    // logged.
    t.RotateAround(Vector3f(0, 2, 0), 1.5707964f);
    EXPECT_THAT(TakeLog(), ElementsAre("T:OnTransformChanged:2"));
    // A world turn about y applied after the old world rotation.
    ExpectQuaternionNear(t.GetRotation(), Quaternionf(0, std::sin(half), 0, std::cos(half)) * before, 1e-6f);

    Transform& lone = Root("L");
    // Half a turn about z takes x to -x.
    lone.RotateAroundLocal(Vector3f(0, 0, 1), 3.1415927f);
    ExpectVectorNear(lone.TransformDirection(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0), 1e-6f);

    // Already turned: the turn is about the object's own axis, which keeps its world direction.
    Transform& turned = Root("Y");
    // A quarter turn about y, after which the object's own x axis points along world -z.
    turned.SetLocalRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)));
    const Vector3f ownX = turned.TransformDirection(Vector3f(1, 0, 0));
    TakeLog();
    turned.RotateAroundLocal(Vector3f(1, 0, 0), 1.5707964f);
    ExpectVectorNear(turned.TransformDirection(Vector3f(1, 0, 0)), ownX, 1e-6f);
    // Tells the two spaces apart. The turn about the own x axis takes y to the own z axis, which
    // the earlier turn has pointed along world x, giving (1,0,0). A turn about world x would give
    // (0,0,1).
    ExpectVectorNear(turned.TransformDirection(Vector3f(0, 1, 0)), Vector3f(1, 0, 0), 1e-6f);
    // The new turn is the right-hand factor, so it acts before the rotation already held.
    // RotateAround above is the opposite case, with its world turn on the left.
    ExpectQuaternionNear(turned.GetLocalRotation(),
                         Quaternionf(0, std::sin(half), 0, std::cos(half)) * Quaternionf(std::sin(half), 0, 0, std::cos(half)),
                         1e-6f);
}

TEST_F(TransformSpacesTest, ScaleMatricesSeparateScaleFromRotation)
{
    Transform& parent = Root("P");
    // Rotation and uneven scale sit on the parent and the child adds nothing, so the child's
    // results show how inherited scale is taken apart.
    parent.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(1, 2, 3));
    Transform& child = Child("C", parent);
    Matrix4x4f scaleMatrix;
    EXPECT_EQ(child.GetWorldScaleMatrix(scaleMatrix), 2);
    // The matrix must be the plain diagonal 1, 2, 3, with none of the parent's rotation or
    // position left in it.
    EXPECT_TRUE(CompareApproximately(scaleMatrix, Matrix4x4f().SetScale(Vector3f(1, 2, 3)), 1e-5f));

    Matrix4x4f matrix, split;
    // Starts at 0 so that the 1 expected below must have been written by the call.
    float uniform = 0;
    EXPECT_EQ(child.CalculateTransformMatrixSplitScale(matrix, split, uniform), 2);
    // An uneven scale does not fit into one factor, so the factor stays 1 and the scale is left to
    // the scale matrix.
    EXPECT_EQ(uniform, 1.0f);
    Matrix4x4f noScale;
    child.GetLocalToWorldMatrixNoScale(noScale);
    EXPECT_TRUE(CompareApproximately(matrix, noScale, 1e-6f));

    Transform& plain = Root("Q");
    EXPECT_EQ(plain.GetWorldScaleMatrix(scaleMatrix), 0);
    EXPECT_TRUE(scaleMatrix.IsIdentity(1e-7f));
    // An even scale of 2 is reported through the factor instead, and the type changes from 0 to 1.
    plain.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(plain.CalculateTransformMatrixSplitScale(matrix, split, uniform), 1);
    EXPECT_EQ(uniform, 2.0f);

    Matrix4x4f inverse, product;
    child.GetWorldToLocalMatrixNoScale(inverse);
    // The inverse without scale must undo both rotation and position of the matrix without scale,
    // so their product is the identity.
    MultiplyMatrices3x4(inverse, noScale, product);
    EXPECT_TRUE(product.IsIdentity(1e-5f));
}
