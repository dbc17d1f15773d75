// Matrix4x4: storage order and indexers, products, comparison, and the native
// inverse, transpose, TRS, projections and identity test.
using System;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class MatrixTests : EngineAwareFixture
    {
        static Matrix4x4 Sequence()
        {
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; i++)
                m[i] = i + 1;
            return m;
        }

        [Test]
        public void IndicesRunColumnByColumn()
        {
            Matrix4x4 m = Sequence();
            Assert.AreEqual(10f, m[1, 2]);
            Assert.AreEqual(m.m12, m[9]);
            Assert.AreEqual(m.m01, m[4, 0]);
            Assert.AreEqual(13f, m.m03);
            Assert.Throws<IndexOutOfRangeException>(() => { float f = m[0, 4]; });
            Assert.Throws<IndexOutOfRangeException>(() => { float f = m[16]; });
            Assert.Throws<IndexOutOfRangeException>(() => { float f = m[-1]; });
            Assert.IsTrue(new Vector4(2f, 6f, 10f, 14f).Equals(m.GetRow(1)));
            Assert.IsTrue(new Vector4(5f, 6f, 7f, 8f).Equals(m.GetColumn(1)));
            m.SetRow(3, new Vector4(0f, 0f, 0f, 1f));
            Assert.AreEqual(1f, m.m33);
            Assert.AreEqual(0f, m.m30);
        }

        [Test]
        public void ProductsAndPointTransforms()
        {
            Matrix4x4 a = Sequence(), id = Matrix4x4.identity;
            Assert.IsTrue((a * id).Equals(a));
            Assert.IsTrue((id * a).Equals(a));
            Matrix4x4 sq = a * a;
            Assert.AreEqual(1f * 1f + 5f * 2f + 9f * 3f + 13f * 4f, sq.m00);
            Vector4 v = a * new Vector4(1f, 0f, 0f, 0f);
            Assert.IsTrue(v.Equals(a.GetColumn(0)));
            Matrix4x4 affine = a;
            affine.SetRow(3, new Vector4(0f, 0f, 0f, 1f));
            Vector3 p = new Vector3(0.5f, -2f, 3f);
            Assert.IsTrue(affine.MultiplyPoint(p).Equals(affine.MultiplyPoint3x4(p)));
            Assert.IsTrue(new Vector3(1f * 0.5f + 5f * -2f + 9f * 3f, 2f * 0.5f + 6f * -2f + 10f * 3f, 3f * 0.5f + 7f * -2f + 11f * 3f)
                .Equals(a.MultiplyVector(p)));
            Assert.IsTrue(Matrix4x4.Scale(new Vector3(2f, 3f, 4f)).MultiplyPoint(Vector3.one).Equals(new Vector3(2f, 3f, 4f)));
        }

        [Test]
        public void ComparisonIsApproximateEqualsExact()
        {
            Matrix4x4 a = Sequence(), b = Sequence();
            b.m23 += 1e-6f;
            Assert.IsTrue(a == b);
            Assert.IsFalse(a.Equals(b));
            b.m23 += 1f;
            Assert.IsTrue(a != b);
            Assert.AreEqual(0, Matrix4x4.zero.GetHashCode());
            Assert.AreEqual(Sequence().GetHashCode(), Sequence().GetHashCode());
        }

        [EngineOnly]
        [Test]
        public void NativeInverseAndTranspose()
        {
            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.Euler(10f, 20f, 30f), new Vector3(2f, 2f, 2f));
            Assert.IsTrue((trs * trs.inverse) == Matrix4x4.identity);
            Matrix4x4 result;
            Assert.IsTrue(Matrix4x4.Invert(trs, out result));
            Assert.IsTrue(result.Equals(trs.inverse));

            Matrix4x4 singular = Sequence();
            singular.SetRow(2, Vector4.zero);
            Assert.IsFalse(Matrix4x4.Invert(singular, out result));
            Assert.IsTrue(result.Equals(Matrix4x4.zero));
            Assert.IsTrue(Matrix4x4.Inverse(Matrix4x4.zero).Equals(Matrix4x4.zero));

            Matrix4x4 t = Sequence().transpose;
            Assert.IsTrue(t.GetRow(1).Equals(Sequence().GetColumn(1)));
        }

        [EngineOnly]
        [Test]
        public void NativeIdentityTest()
        {
            Assert.IsTrue(Matrix4x4.identity.isIdentity);
            Matrix4x4 m = Matrix4x4.identity;
            m.m01 = 1e-5f;
            Assert.IsFalse(m.isIdentity);
            m = Matrix4x4.identity;
            m.m00 = 1.00001f;
            Assert.IsFalse(m.isIdentity);
            m.m00 = 1.000009f;
            Assert.IsTrue(m.isIdentity);
        }

        [EngineOnly]
        [Test]
        public void NativeTrsKeepsANonUnitQuaternion()
        {
            Matrix4x4 m = Matrix4x4.TRS(new Vector3(4f, 5f, 6f), new Quaternion(0f, 0f, 0f, 2f), new Vector3(1f, 2f, 3f));
            Assert.IsTrue(new Vector4(4f, 5f, 6f, 1f).Equals(m.GetColumn(3)));
            Assert.IsTrue(new Vector4(0f, 0f, 0f, 1f).Equals(m.GetRow(3)));
            // (2, 0, 0, 0) rotates half a turn about x scaled by its squared length minus one.
            m = Matrix4x4.TRS(Vector3.zero, new Quaternion(2f, 0f, 0f, 0f), Vector3.one);
            Assert.AreEqual(-7f, m.m11);
            Assert.AreEqual(1f, m.m00);
        }

        [EngineOnly]
        [Test]
        public void NativeProjections()
        {
            Matrix4x4 o = Matrix4x4.Ortho(-2f, 2f, -1f, 1f, 0.5f, 10f);
            Assert.AreEqual(0.5f, o.m00);
            Assert.AreEqual(1f, o.m11);
            Assert.AreEqual(-2f / 9.5f, o.m22);
            Assert.AreEqual(-10.5f / 9.5f, o.m23);
            Assert.AreEqual(1f, o.m33);
            Matrix4x4 p = Matrix4x4.Perspective(90f, 2f, 1f, 100f);
            Expect.Near(1f, p.m11, 1e-6f, "cot 45");
            Expect.Near(0.5f, p.m00, 1e-6f, "cot 45 / aspect");
            Assert.AreEqual(-1f, p.m32);
            Assert.AreEqual(0f, p.m33);
            Assert.AreEqual(101f / -99f, p.m22);
            Assert.AreEqual(200f / -99f, p.m23);
        }
    }
}
