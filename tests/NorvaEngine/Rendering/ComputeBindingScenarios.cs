// ComputeShader, ComputeBuffer, RuntimeUndo and TextAsset from scripts inside the
// engine; the host checks what reached the recording device.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class ComputeBindingScenarios
    {
        public static void BufferBasics()
        {
            ComputeBuffer buffer = new ComputeBuffer(10, 4);
            Assert.AreEqual(10, buffer.count);
            Assert.AreEqual(4, buffer.stride);
            buffer.Release();
            buffer.Release();
            buffer.Dispose();
            NullReferenceException e = Assert.Throws<NullReferenceException>(() => { int count = buffer.count; });
            Assert.AreEqual("GetRef", e.Message);
            e = Assert.Throws<NullReferenceException>(() => buffer.SetData(new int[4]));
            Assert.AreEqual("GetRef", e.Message);
        }

        // Refused buffers raise before any native buffer exists.
        public static void RefusedBuffers()
        {
            int[,] sizes = { { 0, 4 }, { 4, 0 }, { -1, 4 }, { 4, -8 }, { 65536, 65536 }, { 1 << 29, 4 } };
            for (int i = 0; i < sizes.GetLength(0); ++i)
            {
                int count = sizes[i, 0], stride = sizes[i, 1];
                Assert.Throws<ArgumentException>(() => new ComputeBuffer(count, stride), count + " x " + stride);
            }
            ComputeBuffer largest = new ComputeBuffer(1 << 29, 3);
            Assert.AreEqual(1 << 29, largest.count);
            largest.Release();
        }

        // The host reads the byte counts the device got: 40, 12, 8, 8, 40.
        public static void TransfersCopyWholeStrides()
        {
            ComputeBuffer four = new ComputeBuffer(10, 4);
            four.SetData(new int[20]);
            four.SetData(new int[3]);
            ComputeBuffer eight = new ComputeBuffer(10, 8);
            eight.SetData(new int[3]);
            // bool marshals as 4 bytes but is stored as 1: only the 10 stored bytes may
            // be read, and that is one whole stride of 8.
            eight.SetData(new bool[10]);
            four.GetData(new float[12]);
            Assert.Throws<NullReferenceException>(() => four.SetData(null));
            four.SetData(new int[0]);
            // An element size below 1 moves nothing, either way.
            foreach (string name in new string[] { "InternalSetData", "InternalGetData" })
                typeof(ComputeBuffer).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Instance).Invoke(four, new object[] { new int[4], -4 });
            four.Release();
            eight.Release();
        }

        // Only buffers with a hidden counter give their count.
        public static void CopyCountNeedsACounter()
        {
            ComputeBuffer plain = new ComputeBuffer(4, 4);
            ComputeBuffer counter = new ComputeBuffer(4, 4, ComputeBufferType.Counter);
            ComputeBuffer args = new ComputeBuffer(4, 4, ComputeBufferType.DrawIndirect);
            ComputeBuffer.CopyCount(plain, args, 0);
            ComputeBuffer.CopyCount(counter, args, 4);
            ComputeBuffer.CopyCount(null, args, 0);
            ComputeBuffer.CopyCount(counter, null, 0);
            plain.Release();
            counter.Release();
            args.Release();
        }

        // The host's shader: kernel "Main" reads "_Tex" and "_Data"; "_Shared" lies in both
        // constant buffers, "_Spill" fits the second buffer only.
        public static void ShaderCalls(ComputeShader shader)
        {
            Assert.AreEqual(0, shader.FindKernel("Main"));
            Assert.AreEqual(-1, shader.FindKernel("Nowhere"));
            shader.SetFloat("_Shared", 2.5f);
            shader.SetInt("_Spill", 7);
            shader.SetVector("_Vector", new Vector4(1f, 2f, 3f, 4f));
            shader.SetFloats("_Floats", new float[] { 1f, 2f });
            shader.SetInts("_Ints", null);
            Assert.Throws<NullReferenceException>(() => shader.SetTexture(0, "_Tex", null));
            Texture2D texture = new Texture2D(2, 2);
            shader.SetTexture(0, "_Tex", texture);
            shader.SetTexture(5, "_Tex", texture);
            ComputeBuffer buffer = new ComputeBuffer(4, 4);
            shader.SetBuffer(0, "_Data", buffer);
            buffer.Release();
            NullReferenceException e = Assert.Throws<NullReferenceException>(() => shader.SetBuffer(0, "_Data", buffer));
            Assert.AreEqual("GetRef", e.Message);
            Assert.Throws<NullReferenceException>(() => shader.SetBuffer(0, "_Data", null));
        }

        public static void Dispatch(ComputeShader shader)
        {
            shader.Dispatch(0, 4, 2, 1);
            shader.Dispatch(1, 4, 2, 1);
            shader.Dispatch(-1, 1, 1, 1);
        }

        public static void UndoDoesNothing()
        {
            GameObject child = new GameObject("Child"), parent = new GameObject("Parent");
            RuntimeUndo.SetTransformParent(child.transform, parent.transform, "Reparent");
            Assert.IsNull(child.transform.parent);
            RuntimeUndo.SetTransformParent(null, null, null);
            RuntimeUndo.RecordObject(null, null);
            RuntimeUndo.RecordObject(child, "Change");
            RuntimeUndo.RecordObjects(null, null);
            RuntimeUndo.RecordObjects(new Object[] { child, null }, "Changes");
        }

        // The host's asset holds a, b, 0, c, d.
        public static void TextAssetContents(TextAsset asset)
        {
            Assert.AreEqual("ab", asset.text);
            CollectionAssert.AreEqual(new byte[] { 97, 98, 0, 99, 100 }, asset.bytes);
            Assert.AreNotSame(asset.bytes, asset.bytes);
            Assert.AreEqual("ab", asset.ToString());
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void Abandon(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                new ComputeBuffer(8, 4);
                new MaterialPropertyBlock().SetFloat("_Abandoned", i);
            }
        }

        // Buffers and blocks left to the collector: their finalizers run on the
        // finalizer thread, which leaves the natives to the main thread.
        public static void AbandonToTheFinalizer()
        {
            Abandon(64);
            for (int i = 0; i < 3; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }
    }
}
