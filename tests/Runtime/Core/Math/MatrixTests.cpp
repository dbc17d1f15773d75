// Matrix builders, products, inverses, classification, projections and the half
// converter, against numpy reference tables and the exact cases of the formulas.
#include <gtest/gtest.h>
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "tests/Runtime/Core/Math/MathReferenceTables.inc"
#include "tests/Runtime/Core/Math/MathTestUtilities.h"

namespace
{
// Lets tests write a matrix row by row, although the storage is column-major: value 1 goes to row
// 0, column 1, which is m_Data[4]. The list should hold sixteen values; elements without one keep
// their default.
Matrix4x4f FromRows(std::initializer_list<float> rows)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : rows)
    {
        m.Get(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

TEST(Matrix4x4Test, GeneralInverseMatchesReference)
{
    for (const InverseCase& c : kInverseCases)
    {
        Matrix4x4f in(c.m), out;
        ASSERT_TRUE(InvertMatrix4x4_Full(in, out));
        EXPECT_TRUE(ArraysNear(out.m_Data, c.inverse, 16, 2e-5f, 2e-4f));
    }
}

TEST(Matrix4x4Test, GeneralInverseInPlaceEqualsSeparateOutput)
{
    for (const InverseCase& c : kInverseCases)
    {
        Matrix4x4f in(c.m), separate, inPlace(c.m);
        InvertMatrix4x4_Full(in, separate);
        // Input and output are the same object, so the routine must finish with its input before
        // it stores results. Success for these cases is asserted in the test above.
        InvertMatrix4x4_Full(inPlace, inPlace);
        EXPECT_TRUE(BitsEqual(inPlace.m_Data, separate.m_Data, sizeof(separate.m_Data)));
    }
}

TEST(Matrix4x4Test, GeneralInversePivotsRowsOfAPermutation)
{
    // Rows 0..3 pick columns 2, 0, 3, 1: every column needs a swap.
    const Matrix4x4f p = FromRows({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0});
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_Full(p, inverse));
    // The inverse of a permutation matrix is its transpose. The comparison is by bits, so a -0.0
    // left by the elimination would fail.
    Matrix4x4f transposed = p;
    transposed.Transpose();
    EXPECT_TRUE(BitsEqual(inverse.m_Data, transposed.m_Data, sizeof(inverse.m_Data)));
}

TEST(Matrix4x4Test, GeneralInverseFailsOnExactZeroPivots)
{
    const Matrix4x4f zeroFirstColumn = FromRows({0, 1, 2, 3, 0, 5, 6, 7, 0, 1, 9, 2, 0, 3, 4, 1});
    // The second row is twice the first. These small integers cancel to exact zeros during
    // elimination, so the lost pivot is exactly 0 and not a rounding remainder.
    const Matrix4x4f rankThree = FromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1});
    for (const Matrix4x4f& m : {zeroFirstColumn, rankThree})
    {
        Matrix4x4f out;
        // Starting from the identity proves that the zeros checked below were written by the
        // failing call.
        out.SetIdentity();
        EXPECT_FALSE(InvertMatrix4x4_Full(m, out));
        for (float v : out.m_Data)
            EXPECT_EQ(v, 0.0f);
    }
}

TEST(Matrix4x4Test, AffineInverseMatchesReference)
{
    for (const AffineInverseCase& c : kAffineInverseCases)
    {
        Matrix4x4f in(c.m), out;
        ASSERT_TRUE(InvertAffineMatrix4x4(in, out));
        EXPECT_TRUE(ArraysNear(out.m_Data, c.inverse, 16, 2e-5f, 2e-4f));
    }
}

TEST(Matrix4x4Test, TinyUniformScaleFailsAffineButNotGeneralInverse)
{
    Matrix4x4f m;
    // The 3x3 determinant is only 1e-27, which the affine routine rejects. Each diagonal element
    // is still a nonzero pivot, so the general routine must succeed.
    m.SetScale(Vector3f(1e-9f, 1e-9f, 1e-9f));
    Matrix4x4f affine, full;
    affine.SetIdentity();
    EXPECT_FALSE(InvertAffineMatrix4x4(m, affine));
    for (float v : affine.m_Data)
        EXPECT_EQ(v, 0.0f);
    ASSERT_TRUE(InvertMatrix4x4_Full(m, full));
    // Neighbouring floats near 1e9 are 64 apart, so the tolerance of 1000 allows about fifteen
    // steps.
    EXPECT_NEAR(full.m_Data[0], 1e9f, 1e3f);
}

TEST(Matrix3x3Test, InvertFailureZeroesAndInvertTransposeGivesNormalMatrix)
{
    Matrix3x3f singular;
    // The zero y scale makes the determinant 0. The failed call must overwrite the matrix with
    // zeros and not leave the old values.
    singular.SetScale(Vector3f(1.0f, 0.0f, 2.0f));
    EXPECT_FALSE(singular.Invert());
    for (float v : singular.m_Data)
        EXPECT_EQ(v, 0.0f);

    const AffineInverseCase& c = kAffineInverseCases[0];
    Matrix3x3f normal(Matrix4x4f(c.m));
    ASSERT_TRUE(normal.InvertTranspose());
    // The index col + 4 * r reads the column-major inverse with row and column exchanged, which is
    // the transpose. Element (0, 1) of the normal matrix is compared with inverse[1], at row 1,
    // column 0.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(normal.Get(r, col), c.inverse[col + 4 * r], 1e-4f);
}

TEST(Matrix4x4Test, TRSAndTRInverseMatchReference)
{
    for (const TRSCase& c : kTRSCases)
    {
        const Vector3f pos(c.position[0], c.position[1], c.position[2]);
        const Quaternionf q(c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]);
        const Vector3f scale(c.scale[0], c.scale[1], c.scale[2]);
        Matrix4x4f trs, trInverse;
        trs.SetTRS(pos, q, scale);
        // Takes no scale, so it undoes only the translation and rotation; it is the inverse of trs
        // only when the scale is 1.
        trInverse.SetTRInverse(pos, q);
        EXPECT_TRUE(ArraysNear(trs.m_Data, c.trs, 16, 1e-5f, 1e-5f));
        EXPECT_TRUE(ArraysNear(trInverse.m_Data, c.trInverse, 16, 2e-5f, 1e-5f));
    }
}

TEST(Matrix4x4Test, ScaleAndTranslatePostMultiply)
{
    const TRSCase& c = kTRSCases[1];
    Matrix4x4f base(c.trs);
    const Vector3f v(1.5f, -2.0f, 0.25f);

    Matrix4x4f scaled = base, expectedScaled, scaleMatrix;
    scaled.Scale(v);
    scaleMatrix.SetScale(v);
    expectedScaled = base;
    // The scale matrix is the right operand, so scaling acts on a point before base does. The
    // tolerance allows the two routes to round differently.
    expectedScaled *= scaleMatrix;
    EXPECT_TRUE(ArraysNear(scaled.m_Data, expectedScaled.m_Data, 16, 1e-5f, 1e-6f));

    Matrix4x4f translated = base, expectedTranslated, translateMatrix;
    translated.Translate(v);
    translateMatrix.SetTranslate(v);
    expectedTranslated = base;
    expectedTranslated *= translateMatrix;
    EXPECT_TRUE(ArraysNear(translated.m_Data, expectedTranslated.m_Data, 16, 1e-5f, 1e-6f));
}

TEST(Matrix4x4Test, ProductAppliesRightOperandFirstAnd3x4IgnoresBottomRow)
{
    const Matrix4x4f a(kTRSCases[2].trs), b(kTRSCases[3].trs);
    Matrix4x4f ab = a;
    ab *= b;
    const Vector3f p(0.5f, -1.0f, 2.0f);
    const Vector3f viaProduct = ab.MultiplyPoint3(p);
    // Applies b first and then a, which must agree with the product a * b.
    const Vector3f viaSteps = a.MultiplyPoint3(b.MultiplyPoint3(p));
    EXPECT_TRUE(ArraysNear(&viaProduct.x, &viaSteps.x, 3, 1e-4f, 1e-5f));

    Matrix4x4f bDirtyBottom = b, affine;
    // These values would change a full 4x4 product. The 3x4 product must ignore them, match the
    // product with the unmodified b, and write 0, 0, 0, 1 as its bottom row.
    bDirtyBottom.Get(3, 0) = 7.0f;
    bDirtyBottom.Get(3, 3) = -3.0f;
    MultiplyMatrices3x4(a, bDirtyBottom, affine);
    EXPECT_TRUE(ArraysNear(affine.m_Data, ab.m_Data, 16, 1e-4f, 1e-5f));
    EXPECT_EQ(affine.Get(3, 0), 0.0f);
    EXPECT_EQ(affine.Get(3, 3), 1.0f);
}

TEST(Matrix4x4Test, BasisBuildersAndDeterminant)
{
    // The axes are orthonormal and x cross y equals z, so the determinant is +1 and the inverse of
    // the rotation is its transpose.
    const Vector3f x(0, 0, -1), y(0, 1, 0), z(1, 0, 0), pos(3, 4, 5);
    Matrix4x4f basis, inverseBasis, product;
    basis.SetPositionAndOrthoNormalBasis(pos, x, y, z);
    EXPECT_EQ(basis.GetAxisX(), x);
    EXPECT_EQ(basis.GetPosition(), pos);
    EXPECT_EQ(basis.Get(3, 3), 1.0f);
    inverseBasis.SetOrthoNormalBasisInverse(x, y, z);
    product = inverseBasis;
    product *= basis;
    // The inverse basis undoes rotation only, so the product still holds the position turned by
    // it. That has to be cleared before the identity check.
    product.SetPosition(Vector3f(0, 0, 0));
    EXPECT_TRUE(product.IsIdentity(kEpsilon));
    EXPECT_DOUBLE_EQ(basis.GetDeterminant(), 1.0);

    const InverseCase& c = kInverseCases[0];
    Matrix4x4f m(c.m), inverse(c.inverse);
    EXPECT_NEAR(m.GetDeterminant() * inverse.GetDeterminant(), 1.0, 1e-4);
}

TEST(Matrix4x4Test, IsIdentityAndCompareApproximatelyAreStrict)
{
    Matrix4x4f m;
    // A deviation equal to the threshold already fails; only a smaller one passes.
    m.Get(0, 1) = kEpsilon;
    EXPECT_FALSE(m.IsIdentity(kEpsilon));
    m.Get(0, 1) = 0.99f * kEpsilon;
    EXPECT_TRUE(m.IsIdentity(kEpsilon));

    Matrix4x4f a, b;
    b.m_Data[7] = 0.5f;
    EXPECT_FALSE(CompareApproximately(a, b, 0.5f));
    EXPECT_TRUE(CompareApproximately(a, b, 0.5001f));
}

TEST(Matrix4x4Test, ComputeTransformTypeClassifiesScale)
{
    // The squares 0.04 + 0.16 + 0.01 + 0.79 sum to 1, so this is a unit quaternion and adds no
    // scale of its own.
    const Quaternionf q(0.2f, -0.4f, 0.1f, 0.8888194f);
    float uniform = 0.0f;
    Matrix4x4f m;
    m.SetTR(Vector3f(1, 2, 3), q);
    EXPECT_EQ(ComputeTransformType(m, uniform, kEpsilon), kNoScaleTransform);
    EXPECT_EQ(uniform, 1.0f);

    m.SetTRS(Vector3f(1, 2, 3), q, Vector3f(2, 2, 2));
    EXPECT_EQ(ComputeTransformType(m, uniform, kEpsilon), kUniformScaleTransform);
    EXPECT_NEAR(uniform, 2.0f, 1e-5f);

    // A stretch of 2e-5 on one axis is enough to count as non-uniform. The scale output must then
    // read 1, not the 2 left by the previous call.
    m.SetScale(Vector3f(1.0f, 1.0f, 1.00002f));
    EXPECT_EQ(ComputeTransformType(m, uniform, kEpsilon), kNonUniformScaleTransform);
    EXPECT_EQ(uniform, 1.0f);

    // All three axes are equal here, yet a scale of zero is classed as non-uniform.
    m.SetScale(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(ComputeTransformType(m, uniform, kEpsilon), kNonUniformScaleTransform);
}

TEST(Matrix4x4Test, ProjectionsMatchReference)
{
    for (const OrthoCase& c : kOrthoCases)
    {
        Matrix4x4f m;
        m.SetOrtho(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar);
        EXPECT_TRUE(ArraysNear(m.m_Data, c.m, 16, 1e-6f, 1e-5f));
    }
    for (const PerspectiveCase& c : kPerspectiveCases)
    {
        Matrix4x4f m;
        m.SetPerspective(c.fovY, c.aspect, c.zNear, c.zFar);
        EXPECT_TRUE(ArraysNear(m.m_Data, c.m, 16, 1e-6f, 2e-5f));
    }
    for (const FrustumCase& c : kFrustumCases)
    {
        Matrix4x4f m;
        // Takes top before bottom, while SetOrtho takes bottom before top. Mixing them up still
        // compiles, because the arguments are plain numbers.
        m.SetFrustum(c.left, c.right, c.top, c.bottom, c.zNear, c.zFar);
        EXPECT_TRUE(ArraysNear(m.m_Data, c.m, 16, 1e-6f, 1e-5f));
    }

    Matrix4x4f square;
    // The field of view is in degrees: half of 90 is 45, whose cotangent is 1, so element 5 must
    // be 1.
    square.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    EXPECT_NEAR(square.m_Data[5], 1.0f, 1e-6f);
    Matrix4x4f cotan;
    // This form takes the cotangent directly and has no aspect argument, so it can equal
    // SetPerspective only for an aspect of 1.
    cotan.SetPerspectiveCotan(square.m_Data[5], 1.0f, 10.0f);
    EXPECT_TRUE(BitsEqual(cotan.m_Data, square.m_Data, sizeof(cotan.m_Data)));
}

TEST(Matrix4x4Test, ArrayTransformsMatchSingleTransforms)
{
    const Matrix4x4f m(kTRSCases[4].trs);
    Vector3f in[5] = {{1, 2, 3}, {-1, 0, 0.5f}, {0, 0, 0}, {10, -20, 30}, {0.1f, 0.2f, 0.3f}};
    Vector3f points[5], directions[5];
    TransformPointArray(m, in, points, 5);
    TransformDirectionArray(m, in, directions, 5);

    // Strided: every record is a Vector3f followed by one untouched float.
    float strided[5][4], stridedOut[5][4];
    for (int i = 0; i < 5; ++i)
    {
        std::memcpy(strided[i], &in[i], 12);
        // The input padding is 42 and the output padding -1, so a kernel that copied or wrote
        // sixteen bytes per record would change the -1.
        strided[i][3] = 42.0f;
        stridedOut[i][3] = -1.0f;
    }
    TransformPointArrayStrided(m, strided, 16, stridedOut, 16, 5);
    for (int i = 0; i < 5; ++i)
    {
        const Vector3f p = m.MultiplyPoint3(in[i]);
        const Vector3f d = m.MultiplyVector3(in[i]);
        EXPECT_TRUE(BitsEqual(&points[i], &p, 12));
        EXPECT_TRUE(BitsEqual(&directions[i], &d, 12));
        EXPECT_TRUE(BitsEqual(stridedOut[i], &p, 12));
        EXPECT_EQ(stridedOut[i][3], -1.0f);
    }
    // Reuses the buffer that still holds the transformed points, so each vector must be
    // overwritten for the check to pass.
    TransformDirectionArrayStrided(m, strided, 16, stridedOut, 16, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(BitsEqual(stridedOut[i], &directions[i], 12));
}

TEST(HalfTest, ConvertsTheDocumentedValues)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // 65504 is the largest finite half, and 65536 turns into infinity. 0x1p-24 is the smallest
    // subnormal, and half of it drops to 0. 0x1.8p-15 is 768 steps of 0x1p-24, and 768 is 0x0300.
    // Negative zero keeps its sign bit.
    const Case cases[] = {
        {1.0f, 0x3C00},       {65504.0f, 0x7BFF},      {65536.0f, 0x7C00},       {0x1p-24f, 0x0001},
        {0x1p-25f, 0x0000},   {-2.0f, 0xC000},         {0.0f, 0x0000},           {-0.0f, 0x8000},
        {0x1.8p-15f, 0x0300}, {1.0009765625f, 0x3C01}, {1.00048828125f, 0x3C00}, // truncated, not rounded
        {kInfinity, 0x7C00},  {-kInfinity, 0xFC00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(FloatToHalfTable.built, 1);
    // Only the exponent bits are checked, so the sign and mantissa of a converted NaN are left
    // open.
    EXPECT_EQ(FloatToHalf(__builtin_nanf("")) & 0x7C00, 0x7C00);
}
}
