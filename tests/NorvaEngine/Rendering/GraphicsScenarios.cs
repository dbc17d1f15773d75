// Graphics calls that reach the device directly, from scripts.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class GraphicsScenarios
    {
        public static void InstancedProceduralWithoutInstancing() { Graphics.DrawProcedural(MeshTopology.Triangles, 3, 2); }

        public static void RandomWriteTargets()
        {
            NullReferenceException e =
                Assert.Throws<NullReferenceException>(() => Graphics.SetRandomWriteTarget(1, (ComputeBuffer)null));
            Assert.AreEqual("GetRef", e.Message);
            Graphics.SetRandomWriteTarget(2, (RenderTexture)null);
            Graphics.ClearRandomWriteTargets();
            Graphics.SetupVertexLights(new Light[] { null });
        }
    }
}
