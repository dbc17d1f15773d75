// The native matrix, quaternion and colour-space operations against numpy's
// double-precision results (make_reference_tables.py). Tolerances: matrix
// inverse 2e-5 of the largest element; TRS 4e-6 of max(1, |element|); Euler,
// slerp and look rotations 2e-6 per component (q and -q are the same rotation);
// colour spaces 1e-6 of max(1, |value|); Euler angles in radians 4e-6; Perlin
// noise 2e-6.
using System;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ReferenceTableTests : EngineAwareFixture
    {
        static Matrix4x4 FromColumns(float[] values, int start)
        {
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; i++)
                m[i] = values[start + i];
            return m;
        }

        static void Near(double[] expected, Matrix4x4 actual, double tolerance, string what)
        {
            for (int i = 0; i < 16; i++)
                Assert.AreEqual(expected[i], actual[i], tolerance, "{0}, element {1}", what, i);
        }

        static void NearRotation(double[] expected, Quaternion actual, double tolerance, string what)
        {
            double dot = expected[0] * actual.x + expected[1] * actual.y + expected[2] * actual.z + expected[3] * actual.w;
            double sign = dot < 0 ? -1 : 1;
            for (int i = 0; i < 4; i++)
                Assert.AreEqual(expected[i], sign * actual[i], tolerance, "{0}, component {1}", what, i);
        }

        [EngineOnly]
        [Test]
        public void Inverse()
        {
            for (int c = 0; c < MathReferenceTables.InverseInputs.Length; c++)
            {
                double largest = 0;
                foreach (double v in MathReferenceTables.InverseResults[c])
                    largest = Math.Max(largest, Math.Abs(v));
                Matrix4x4 m = FromColumns(MathReferenceTables.InverseInputs[c], 0);
                Near(MathReferenceTables.InverseResults[c], Matrix4x4.Inverse(m), 2e-5 * largest, "case " + c);
            }
        }

        [EngineOnly]
        [Test]
        public void Trs()
        {
            for (int c = 0; c < MathReferenceTables.TrsInputs.Length; c++)
            {
                float[] i = MathReferenceTables.TrsInputs[c];
                Matrix4x4 m = Matrix4x4.TRS(new Vector3(i[0], i[1], i[2]), new Quaternion(i[3], i[4], i[5], i[6]), new Vector3(i[7], i[8], i[9]));
                double[] expected = MathReferenceTables.TrsResults[c];
                for (int e = 0; e < 16; e++)
                    Assert.AreEqual(expected[e], m[e], 4e-6 * Math.Max(1, Math.Abs(expected[e])), "case {0}, element {1}", c, e);
            }
        }

        [EngineOnly]
        [Test]
        public void EulerToQuaternion()
        {
            for (int c = 0; c < MathReferenceTables.EulerInputs.Length; c++)
            {
                float[] e = MathReferenceTables.EulerInputs[c];
                Quaternion q = Quaternion.Euler(e[0], e[1], e[2]);
                NearRotation(MathReferenceTables.EulerResults[c], q, 2e-6, "case " + c);
                // And back: the angles, wrapped into [0, 360), give the same rotation.
                NearRotation(MathReferenceTables.EulerResults[c], Quaternion.Euler(q.eulerAngles), 2e-5, "round trip " + c);
            }
        }

        [EngineOnly]
        [Test]
        public void Slerp()
        {
            for (int c = 0; c < MathReferenceTables.SlerpInputs.Length; c++)
            {
                float[] i = MathReferenceTables.SlerpInputs[c];
                Quaternion q = Quaternion.Slerp(new Quaternion(i[0], i[1], i[2], i[3]), new Quaternion(i[4], i[5], i[6], i[7]), i[8]);
                double[] expected = MathReferenceTables.SlerpResults[c];
                for (int k = 0; k < 4; k++)
                    Assert.AreEqual(expected[k], q[k], 2e-6, "case {0}, component {1}", c, k);
            }
        }

        [EngineOnly]
        [Test]
        public void LookRotation()
        {
            for (int c = 0; c < MathReferenceTables.LookInputs.Length; c++)
            {
                float[] i = MathReferenceTables.LookInputs[c];
                Quaternion q = Quaternion.LookRotation(new Vector3(i[0], i[1], i[2]), new Vector3(i[3], i[4], i[5]));
                NearRotation(MathReferenceTables.LookResults[c], q, 2e-6, "case " + c);
            }
        }

        [EngineOnly]
        [Test]
        public void ColourSpaces()
        {
            for (int c = 0; c < MathReferenceTables.ColourInputs.Length; c++)
            {
                float v = MathReferenceTables.ColourInputs[c];
                double linear = MathReferenceTables.LinearResults[c], gamma = MathReferenceTables.GammaResults[c];
                Assert.AreEqual(linear, Mathf.GammaToLinearSpace(v), 1e-6 * Math.Max(1, Math.Abs(linear)), "linear of {0:R}", v);
                Assert.AreEqual(gamma, Mathf.LinearToGammaSpace(v), 1e-6 * Math.Max(1, Math.Abs(gamma)), "gamma of {0:R}", v);
                Color colour = new Color(v, v, v, 0.25f);
                Assert.AreEqual(Mathf.GammaToLinearSpace(v), colour.linear.g);
                Assert.AreEqual(Mathf.LinearToGammaSpace(v), colour.gamma.b);
            }
        }

        [EngineOnly]
        [Test]
        public void QuaternionToEulerWrapsOnce()
        {
            for (int c = 0; c < MathReferenceTables.ToEulerInputs.Length; c++)
            {
                float[] i = MathReferenceTables.ToEulerInputs[c];
                Vector3 e = Quaternion.ToEulerRadians(new Quaternion(i[0], i[1], i[2], i[3]));
                double[] expected = MathReferenceTables.ToEulerResults[c];
                for (int k = 0; k < 3; k++)
                    Assert.AreEqual(expected[k], e[k], 4e-6, "case {0}, angle {1}", c, k);
            }
        }

        [EngineOnly]
        [Test]
        public void SlerpOfNearlyParallelRotationsBlendsLinearly()
        {
            for (int c = 0; c < MathReferenceTables.NearSlerpInputs.Length; c++)
            {
                float[] i = MathReferenceTables.NearSlerpInputs[c];
                Quaternion q = Quaternion.Slerp(new Quaternion(i[0], i[1], i[2], i[3]), new Quaternion(i[4], i[5], i[6], i[7]), i[8]);
                double[] expected = MathReferenceTables.NearSlerpResults[c];
                for (int k = 0; k < 4; k++)
                    Assert.AreEqual(expected[k], q[k], 2e-6, "case {0}, component {1}", c, k);
            }
        }

        [EngineOnly]
        [Test]
        public void SingularMatricesHaveNoInverse()
        {
            for (int c = 0; c < MathReferenceTables.SingularInputs.Length; c++)
            {
                Matrix4x4 m = FromColumns(MathReferenceTables.SingularInputs[c], 0);
                Matrix4x4 inverse = Matrix4x4.Inverse(m);
                Matrix4x4 result;
                Assert.IsFalse(Matrix4x4.Invert(m, out result), "case " + c);
                for (int e = 0; e < 16; e++)
                {
                    Assert.AreEqual(0f, inverse[e], "case {0}, element {1}", c, e);
                    Assert.AreEqual(0f, result[e], "case {0}, element {1}", c, e);
                }
            }
        }

        [EngineOnly]
        [Test]
        public void PerlinNoiseAtSamplePoints()
        {
            for (int c = 0; c < MathReferenceTables.PerlinInputs.Length; c++)
            {
                float[] p = MathReferenceTables.PerlinInputs[c];
                Assert.AreEqual(MathReferenceTables.PerlinResults[c], Mathf.PerlinNoise(p[0], p[1]), 2e-6, "noise at ({0:R}, {1:R})", p[0], p[1]);
            }
        }
    }
}
