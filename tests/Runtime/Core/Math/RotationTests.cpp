// Quaternion conversions, Euler angles, look and from-to rotations, slerp and the
// vector helpers, against numpy tables and the exact cases the formulas give.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/VectorUtility.h"
#include "tests/Runtime/Core/Math/MathReferenceTables.inc"
#include "tests/Runtime/Core/Math/MathTestUtilities.h"

namespace
{
// Checks rotation and vector maths against reference tables and hand-worked values. The table
// tests turn raw float arrays into engine types with V and Q, call the function under test and
// compare the result element by element within a tolerance. Where a quaternion's sign is free, the
// comparison goes through MatrixOf or flips the sign first. Zero, parallel and opposite inputs are
// tested separately, to pin both the return value and what is left in the output.
Vector3f V(const float* p) { return Vector3f(p[0], p[1], p[2]); }
Quaternionf Q(const float* p) { return Quaternionf(p[0], p[1], p[2], p[3]); }

// q and -q fill the same matrix, so comparing through here keeps a test from depending on the sign
// a conversion returns.
Matrix3x3f MatrixOf(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m;
}

TEST(RotationTest, EulerToQuaternionMatchesReferenceAndRoundTrips)
{
    for (const EulerCase& c : kEulerCases)
    {
        const Quaternionf q = EulerToQuaternion(V(c.euler));
        EXPECT_TRUE(ArraysNear(MatrixOf(q).m_Data, c.m, 9, 2e-6f));

        const Vector3f back = QuaternionToEuler(q);
        EXPECT_TRUE(ArraysNear(&back.x, c.wrapped, 3, 2e-5f)) << c.euler[0] << " " << c.euler[1] << " " << c.euler[2];

        // Starting from the table's matrix and not from q keeps an error in EulerToQuaternion from
        // disturbing this check of MatrixToEuler.
        Matrix3x3f reference;
        for (int i = 0; i < 9; ++i)
            reference.m_Data[i] = c.m[i];
        Vector3f fromMatrix;
        EXPECT_TRUE(MatrixToEuler(reference, fromMatrix));
        EXPECT_TRUE(ArraysNear(&fromMatrix.x, c.wrapped, 3, 2e-5f));
    }
}

TEST(RotationTest, EulerDocumentedValues)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, -0.7f, 1.1f));
    const float expected[4] = {-0.05754f, -0.36242f, 0.52917f, 0.76506f};
    EXPECT_TRUE(ArraysNear(&q.x, expected, 4, 2e-5f));
    const Vector3f back = QuaternionToEuler(q);
    // Negative angles come back one full turn higher: -0.7 becomes about 5.5832, while 0.3 and 1.1
    // stay as they are.
    const float wrapped[3] = {0.3f, k2PI - 0.7f, 1.1f};
    EXPECT_TRUE(ArraysNear(&back.x, wrapped, 3, 1e-5f));

    const Vector3f identity = QuaternionToEuler(Quaternionf::identity());
    EXPECT_EQ(identity, Vector3f(0, 0, 0));

    const Vector3f minusTen = QuaternionToEuler(EulerToQuaternion(Vector3f(-10.0f * kPI / 180.0f, 0, 0)));
    EXPECT_NEAR(minusTen.x, 6.1086524f, 1e-5f);
}

TEST(RotationTest, GimbalLockPutsTheRemainingRotationInY)
{
    Matrix3x3f m;
    m.SetAxisAngle(Vector3f(1, 0, 0), kPI * 0.5f);
    Matrix3x3f turn;
    turn.SetAxisAngle(Vector3f(0, 1, 0), 0.4f);
    // The quarter turn about x is applied first, then the 0.4 about y. With x at 90 degrees, y and
    // z turn about the same line, so only their combination can be recovered.
    turn *= m;
    Vector3f euler;
    // False reports the lock, yet the angles are still written.
    EXPECT_FALSE(MatrixToEuler(turn, euler));
    EXPECT_EQ(euler.x, 1.5707964f);
    EXPECT_EQ(euler.z, 0.0f);
    EXPECT_NEAR(euler.y, 0.4f, 1e-5f);

    m.SetAxisAngle(Vector3f(1, 0, 0), -kPI * 0.5f);
    EXPECT_FALSE(MatrixToEuler(m, euler));
    // -pi / 2 wraps to 3 pi / 2 = 4.712389.
    EXPECT_EQ(euler.x, 4.712389f);
    EXPECT_EQ(euler.z, 0.0f);
}

TEST(RotationTest, MatrixToQuaternionCoversEveryBranch)
{
    // Half turns have trace -1 and exercise each largest-diagonal branch.
    const Vector3f axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0.2f, -0.3f, 0.9f}};
    for (const Vector3f& axisIn : axes)
    {
        // The trace is 1 + 2 cos(angle): about 2.76 for 0.5 and 0.17 for 2.0, but -1 for pi and
        // -0.98 for -3.0, so both signs occur.
        for (float angle : {0.5f, 2.0f, kPI, -3.0f})
        {
            const Vector3f axis = Normalize(axisIn);
            Matrix3x3f m;
            m.SetAxisAngle(axis, angle);
            Quaternionf q;
            MatrixToQuaternion(m, q);
            EXPECT_NEAR(Magnitude(q), 1.0f, 1e-6f);
            EXPECT_TRUE(ArraysNear(MatrixOf(q).m_Data, m.m_Data, 9, 2e-6f));
        }
    }
}

TEST(RotationTest, QuaternionToMatrix4x4HasNoTranslation)
{
    Matrix4x4f m;
    // The matrix starts with a translation and a 9 in the bottom row, so the zeros below show that
    // the conversion overwrites more than the 3x3 part.
    m.SetTranslate(Vector3f(5, 6, 7));
    m.Get(3, 0) = 9.0f;
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    QuaternionToMatrix4x4(q, m);
    EXPECT_EQ(m.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(m.Get(3, 0), 0.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    const Matrix3x3f rotation = MatrixOf(q);
    // The 4x4 keeps one extra element after each three, so its second group starts at 4 where the
    // 3x3's starts at 3.
    EXPECT_TRUE(ArraysNear(&m.m_Data[4], &rotation.m_Data[3], 3, 0.0f));
}

TEST(RotationTest, LookRotationMatchesReference)
{
    for (const LookCase& c : kLookCases)
    {
        Matrix3x3f m;
        ASSERT_TRUE(LookRotationToMatrix(V(c.view), V(c.up), &m));
        EXPECT_TRUE(ArraysNear(m.m_Data, c.m, 9, 2e-6f));

        Quaternionf q;
        ASSERT_TRUE(LookRotationToQuaternion(V(c.view), V(c.up), &q));
        EXPECT_TRUE(ArraysNear(MatrixOf(q).m_Data, c.m, 9, 3e-6f));
    }
}

TEST(RotationTest, DegenerateLookRotationsFail)
{
    // A recognisable, non-unit value: on failure the quaternion version must leave its output
    // untouched.
    Quaternionf q(1, 2, 3, 4);
    // View and up are parallel, so their cross product is zero and gives no sideways axis.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 3, 0), Vector3f(0, 1, 0), &q));
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &q));
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));

    Matrix3x3f m;
    // The matrix version behaves differently on failure: the scale set here must be replaced by a
    // default Matrix3x3f. The view is perpendicular to up, but 1e-6 is too short to count as a
    // direction.
    m.SetScale(Vector3f(2, 2, 2));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 1e-6f), Vector3f(0, 1, 0), &m));
    EXPECT_TRUE(ArraysNear(m.m_Data, Matrix3x3f().m_Data, 9, 0.0f));
}

TEST(RotationTest, FromToMatchesReference)
{
    for (const FromToCase& c : kFromToCases)
    {
        const Quaternionf q = FromToQuaternion(V(c.from), V(c.to));
        EXPECT_TRUE(ArraysNear(MatrixOf(q).m_Data, c.m, 9, 1e-5f));

        Matrix3x3f m;
        m.SetFromToRotation(Normalize(V(c.from)), Normalize(V(c.to)));
        EXPECT_TRUE(ArraysNear(m.m_Data, c.m, 9, 1e-5f));
        // Independent of the table: the turned start direction must land on the target direction.
        const Vector3f image = m.MultiplyVector3(Normalize(V(c.from)));
        const Vector3f target = Normalize(V(c.to));
        EXPECT_TRUE(ArraysNear(&image.x, &target.x, 3, 1e-5f));
    }
}

TEST(RotationTest, FromToOppositeAndDegenerateDirections)
{
    struct Case
    {
        Vector3f from, to;
        Quaternionf expected; // up to sign
    };
    // Opposite directions leave the axis open, so these values pin the one chosen. A zero vector
    // gives identity, and so do lengths 2 and 5 along x, because only direction counts.
    const Case cases[] = {
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0, 0}},
        {{0, 1, 0}, {0, -1, 0}, {1, 0, 0, 0}},
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 0, 1}},
        {{2, 0, 0}, {5, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        Quaternionf q = FromToQuaternion(c.from, c.to);
        if (Dot(q, c.expected) < 0.0f)
            q = -q;
        EXPECT_TRUE(ArraysNear(&q.x, &c.expected.x, 4, 1e-6f));
    }

    // Any opposite pair turns onto its opposite.
    const Vector3f f = Normalize(Vector3f(0.3f, -0.5f, 0.8f));
    Matrix3x3f m;
    m.SetFromToRotation(f, -f);
    // Any axis perpendicular to f would do for the half turn, so the test checks where f ends up
    // and not the matrix.
    const Vector3f image = m.MultiplyVector3(f);
    const Vector3f minusF = -f;
    EXPECT_TRUE(ArraysNear(&image.x, &minusF.x, 3, 1e-6f));
}

TEST(RotationTest, SlerpMatchesReferenceOnBothBranches)
{
    for (const SlerpCase& c : kSlerpCases)
    {
        const Quaternionf q = Slerp(Q(c.q1), Q(c.q2), c.t);
        EXPECT_TRUE(ArraysNear(&q.x, c.expected, 4, 3e-6f)) << "t " << c.t;
    }
}

TEST(RotationTest, SlerpTakesTheShortPathAndSwitchesBranchAt095)
{
    const Quaternionf q = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.7f));
    // The two ends are the same rotation with a dot product of -1. Blended as they stand they
    // would cancel to zero halfway; with one end negated, the result stays at q.
    const Quaternionf half = Slerp(q, -q, 0.5f);
    EXPECT_TRUE(ArraysNear(&half.x, &q.x, 4, 1e-6f));

    // Rotations about z by angles whose half-angle cosines straddle 0.95.
    auto aboutZ = [](float halfAngle) { return Quaternionf(0, 0, std::sin(halfAngle), std::cos(halfAngle)); };
    const Quaternionf identity = Quaternionf::identity();
    // The dot product with identity is just w, the cosine of the half angle, so these angles put
    // it at 0.9499 and 0.9501.
    const float below = std::acos(0.9499f), above = std::acos(0.9501f);
    const float t = 0.3f;

    // Trigonometric branch: stays on the unit sphere at the exact angle.
    const Quaternionf trig = Slerp(identity, aboutZ(below), t);
    EXPECT_NEAR(std::atan2(trig.z, trig.w), t * below, 1e-6f);
    // Normalised lerp: unit length, but the angle is not exactly proportional.
    const Quaternionf nlerp = Slerp(identity, aboutZ(above), t);
    EXPECT_NEAR(Magnitude(nlerp), 1.0f, 1e-6f);
    const Quaternionf manual = Normalize(identity + (aboutZ(above) - identity) * t);
    EXPECT_TRUE(ArraysNear(&nlerp.x, &manual.x, 4, 0.0f));
    // Shows which branch ran: the lerp gives a half angle of about 0.0947 against the proportional
    // 0.0952.
    EXPECT_GT(std::fabs(std::atan2(nlerp.z, nlerp.w) - t * above), 1e-5f);
}

TEST(RotationTest, AngularDistance)
{
    const Quaternionf a = EulerToQuaternion(Vector3f(0, 0.5f, 0));
    const Quaternionf b = EulerToQuaternion(Vector3f(0, 1.25f, 0));
    EXPECT_NEAR(AngularDistance(a, b), 0.75f, 1e-5f);
    // The arc cosine is steep near 1: a dot product of 1 - 6e-8 already gives 2 * acos = about
    // 7e-4, hence the looser tolerance.
    EXPECT_NEAR(AngularDistance(a, -a), 0.0f, 1e-3f);
    // A dot product rounded above 1 is clamped, never NaN.
    EXPECT_EQ(AngularDistance(Quaternionf(0, 0, 0, 1.0000001f), Quaternionf::identity()), 0.0f);
}

TEST(VectorUtilityTest, OrthoNormalVectorAndOrthoNormalize)
{
    for (const Vector3f& raw : {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0.1f, 0.2f, -0.97f), Vector3f(0.6f, 0.8f, 0)})
    {
        const Vector3f n = Normalize(raw);
        const Vector3f p = OrthoNormalVectorFast(n);
        EXPECT_NEAR(Dot(n, p), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
    }
    // Pins which of the many perpendiculars is chosen, sign included.
    EXPECT_EQ(OrthoNormalVectorFast(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));

    // A zero first vector has no direction and becomes the x axis; b is already perpendicular to
    // that and only shrinks to unit length.
    Vector3f a(0, 0, 0), b(0, 2, 0);
    OrthoNormalize(&a, &b);
    EXPECT_EQ(a, Vector3f(1, 0, 0));
    EXPECT_EQ(b, Vector3f(0, 1, 0));

    a = Vector3f(0, 3, 0);
    b = Vector3f(0, -5, 0); // parallel to a: replaced by a perpendicular
    OrthoNormalize(&a, &b);
    EXPECT_EQ(a, Vector3f(0, 1, 0));
    EXPECT_NEAR(Dot(a, b), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(b), 1.0f, 1e-6f);
}

TEST(VectorUtilityTest, MoveTowards)
{
    // The target is 5 away, so a step of 10 stops there without overshooting, and a step of 1
    // covers a fifth of the way.
    EXPECT_EQ(MoveTowards(Vector3f(0, 0, 0), Vector3f(3, 4, 0), 10.0f), Vector3f(3, 4, 0));
    const Vector3f step = MoveTowards(Vector3f(0, 0, 0), Vector3f(3, 4, 0), 1.0f);
    const float expected[3] = {0.6f, 0.8f, 0.0f};
    EXPECT_TRUE(ArraysNear(&step.x, expected, 3, 1e-7f));
}

TEST(VectorUtilityTest, RotateTowards)
{
    const Vector3f current(2, 0, 0), target(0, 3, 0);
    // Both limits exceed what is needed, a quarter turn and one unit of length, so the result
    // stops at the target.
    const Vector3f full = RotateTowards(current, target, 10.0f, 10.0f);
    EXPECT_TRUE(ArraysNear(&full.x, &target.x, 3, 1e-6f));

    // Angle and length are limited separately: half of the quarter turn, and 2 + 0.5 = 2.5.
    const Vector3f partial = RotateTowards(current, target, kPI / 4, 0.5f);
    const float expected[3] = {2.5f * std::cos(kPI / 4), 2.5f * std::sin(kPI / 4), 0};
    EXPECT_TRUE(ArraysNear(&partial.x, expected, 3, 1e-6f));

    // Equal lengths, negative magnitude step: the length moves away from the
    // target's by |maxMagnitudeDelta| (diff is 0, so current - min(0, -1) = current + 1).
    const Vector3f equal = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 2, 0), 0.0f, -1.0f);
    EXPECT_NEAR(Magnitude(equal), 3.0f, 1e-6f);
    // Shorter than the target with a negative step: shrinks.
    const Vector3f shorter = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 5, 0), 0.0f, -1.0f);
    EXPECT_NEAR(Magnitude(shorter), 1.0f, 1e-6f);

    // Opposite directions turn about a perpendicular by the allowed angle.
    const Vector3f opposite = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), kPI / 2, 0.0f);
    EXPECT_NEAR(opposite.x, 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(opposite), 1.0f, 1e-6f);

    // Zero length falls back to MoveTowards.
    EXPECT_EQ(RotateTowards(Vector3f(0, 0, 0), Vector3f(0, 0, 4), 1.0f, 1.0f), Vector3f(0, 0, 1));
}

TEST(VectorUtilityTest, SlerpVector3)
{
    const Vector3f half = SlerpVector3(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f);
    EXPECT_NEAR(half.x, 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(half), 1.0f, 1e-6f);
    // Turned a quarter about the perpendicular OrthoNormalVectorFast picks, (0, 1, 0).
    const float expectedHalf[3] = {0, 0, -1};
    EXPECT_TRUE(ArraysNear(&half.x, expectedHalf, 3, 1e-6f));

    // Direction and length are interpolated separately: 45 degrees, and halfway from 2 to 4 is 3.
    const Vector3f quarter = SlerpVector3(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f);
    const float expected[3] = {3.0f * std::cos(kPI / 4), 3.0f * std::sin(kPI / 4), 0};
    EXPECT_TRUE(ArraysNear(&quarter.x, expected, 3, 1e-6f));

    // A zero vector has no direction to turn from, so the blend is linear: 0.25 * 4 = 1.
    const Vector3f linear = SlerpVector3(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25f);
    EXPECT_EQ(linear, Vector3f(0, 1, 0));
}

TEST(VectorUtilityTest, NormalizeRobust)
{
    float k = 0, m = 0;
    // Squaring 1e30 overflows a float, so the vector has to be scaled down before its length is
    // taken; the largest component, 1e30, is returned as the scale.
    const Vector3f big = NormalizeRobust(Vector3f(1e30f, 1e30f, 0), k, m);
    EXPECT_EQ(big, Vector3f(0.70710677f, 0.70710677f, 0));
    EXPECT_EQ(m, 1e30f);

    // Too short to normalise: the fallback is the y axis, not the input's own x direction, and
    // both outputs get fixed values.
    EXPECT_EQ(NormalizeRobust(Vector3f(1e-6f, 0, 0), k, m), Vector3f(0, 1, 0));
    EXPECT_EQ(k, 0.0f);
    EXPECT_EQ(m, 1.0f);

    const Vector3f negative = NormalizeRobust(Vector3f(0, -3, 4), k, m);
    const float expected[3] = {0, -0.6f, 0.8f};
    EXPECT_TRUE(ArraysNear(&negative.x, expected, 3, 1e-7f));

    float invLength = 0;
    NormalizeRobustInvLength(Vector3f(0, -3, 4), invLength);
    EXPECT_NEAR(invLength, 0.2f, 1e-7f);
    // Small but still normalised: the length is 5e-3, so the inverse is 200 and z becomes -4e-3 *
    // 200 = -0.8.
    const Vector3f tiny = NormalizeRobustInvLength(Vector3f(3e-3f, 0, -4e-3f), invLength);
    EXPECT_NEAR(invLength, 200.0f, 1e-3f);
    EXPECT_NEAR(tiny.z, -0.8f, 1e-7f);
}
}
