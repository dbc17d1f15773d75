// The planar mirror's matrices written for numpy to recompute: reflections
// about planes, mirror planes in a camera's view space and oblique projections
// whose near plane is the clip plane. Sign is checked here.
using System;
using System.Globalization;
using System.IO;
using System.Text;
using NorvaEngine;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class MirrorMathTests
    {
        [Test]
        public void SignOfNumbers()
        {
            Assert.AreEqual(1f, PlanarMirror.Sign(0.001f));
            Assert.AreEqual(-1f, PlanarMirror.Sign(-3f));
            Assert.AreEqual(0f, PlanarMirror.Sign(0f));
            Assert.AreEqual(0f, PlanarMirror.Sign(float.NaN));
        }

        static string Numbers(params float[] values)
        {
            var text = new StringBuilder();
            foreach (float v in values)
                text.Append(' ').Append(v.ToString("R", CultureInfo.InvariantCulture));
            return text.ToString();
        }

        static float[] Flat(Matrix4x4 m)
        {
            var values = new float[16];
            for (int k = 0; k < 16; k++)
                values[k] = m[k];
            return values;
        }

        static float[] Join(params float[][] parts)
        {
            int n = 0;
            foreach (float[] p in parts)
                n += p.Length;
            var all = new float[n];
            n = 0;
            foreach (float[] p in parts)
            {
                p.CopyTo(all, n);
                n += p.Length;
            }
            return all;
        }

        static Matrix4x4 Perspective(float fovDegrees, float aspect, float near, float far)
        {
            float f = 1f / (float)Math.Tan(fovDegrees * Math.PI / 360.0);
            Matrix4x4 m = Matrix4x4.zero;
            m.m00 = f / aspect;
            m.m11 = f;
            m.m22 = (far + near) / (near - far);
            m.m23 = 2f * far * near / (near - far);
            m.m32 = -1f;
            return m;
        }

        // One line per case: a kind letter, the inputs, then the result (matrices in
        // flat column-major order).
        public static void WriteTable()
        {
            using (var output = new StreamWriter(Environment.GetEnvironmentVariable("NORVA_MIRROR_TABLE")))
            {
                output.NewLine = "\n";
                var random = new System.Random(143);
                for (int i = 0; i < 24; i++)
                {
                    Vector3 normal = new Vector3((float)random.NextDouble() - 0.5f, (float)random.NextDouble() - 0.5f,
                                                 (float)random.NextDouble() - 0.5f).normalized;
                    if (i == 0)
                        normal = Vector3.up;
                    Vector3 position = new Vector3(random.Next(-5, 6), random.Next(-3, 4), random.Next(-5, 6)) * 0.5f;
                    float offset = 0.07f;
                    var plane = new Vector4(normal.x, normal.y, normal.z, -Vector3.Dot(normal, position) - offset);
                    Matrix4x4 reflection = Matrix4x4.zero;
                    PlanarMirror.BuildReflectionMatrix(ref reflection, plane);
                    output.WriteLine("R" + Numbers(Join(new[] { plane.x, plane.y, plane.z, plane.w }, Flat(reflection))));

                    Vector3 eye = new Vector3(random.Next(-6, 7), random.Next(1, 6), random.Next(-9, -2));
                    Matrix4x4 view =
                        Matrix4x4.TRS(eye, Quaternion.Euler(random.Next(-30, 31), random.Next(0, 360), 0f), new Vector3(1, 1, -1)).inverse;
                    Matrix4x4 mirroredView = view * reflection;
                    Vector4 clip = PlanarMirror.ViewSpacePlane(mirroredView, position, normal, 1f, offset);
                    output.WriteLine("C" + Numbers(Join(Flat(mirroredView), new[] { position.x, position.y, position.z, normal.x, normal.y,
                                                                                 normal.z, 1f, offset, clip.x, clip.y, clip.z, clip.w })));

                    Matrix4x4 projection = Perspective(30f + random.Next(0, 60), 1f + (float)random.NextDouble(), 0.3f, 1000f);
                    Matrix4x4 oblique = projection;
                    PlanarMirror.MakeObliqueProjection(ref oblique, clip);
                    output.WriteLine("O" + Numbers(Join(Flat(projection), new[] { clip.x, clip.y, clip.z, clip.w }, Flat(oblique))));
                }
            }
        }
    }
}
