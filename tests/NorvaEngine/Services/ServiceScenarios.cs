// Layer masks, the profiler, listener bindings, crash reports, the console
// writer, native references and the cursor, through the real engine.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // A native reference whose pointer the test sets.
    public class TestReference : NativeReference
    {
        public TestReference(long pointer) { typeof(NativeReference).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(this, new IntPtr(pointer)); }
    }

    public class ListenerTarget
    {
        public List<string> heard = new List<string>();
        public void First(string text) { heard.Add("first " + text); }
        public void Second(string text) { throw new InvalidOperationException("second listener fails"); }
        public void Third(string text) { heard.Add("third " + text); }
    }

    public static class ServiceScenarios
    {
        public static void LayerNamesAndMasks()
        {
            Assert.AreEqual("Default", LayerMask.LayerToName(0));
            Assert.AreEqual("", LayerMask.LayerToName(31));
            Assert.AreEqual("", LayerMask.LayerToName(32));
            Assert.AreEqual("", LayerMask.LayerToName(-1));
            Assert.AreEqual(4, LayerMask.NameToLayer("Water"));
            Assert.AreEqual(-1, LayerMask.NameToLayer("No Such Layer"));
            Assert.AreEqual(1, LayerMask.GetMask("Default"));
            Assert.AreEqual((1 << 4) | 1, LayerMask.GetMask("Water", "No Such Layer", "Default"));
            Assert.AreEqual(0, LayerMask.GetMask("No Such Layer"));
            Assert.AreEqual(0, LayerMask.GetMask());
        }

        public static void ProfilerIsInert()
        {
            Assert.IsFalse(Profiler.supported);
            Profiler.enabled = true;
            Assert.IsFalse(Profiler.enabled);
            Profiler.logFile = "profile.log";
            Assert.IsNull(Profiler.logFile);
            Profiler.enableBinaryLog = true;
            Assert.IsFalse(Profiler.enableBinaryLog);
            Profiler.BeginSample("sample");
            Profiler.BeginSample("sample", null);
            Profiler.EndSample();
            Profiler.AddFramesFromFile("frames");
            Assert.AreEqual(0u, Profiler.usedHeapSize);
            Assert.AreEqual(0u, Profiler.GetMonoHeapSize());
            Assert.AreEqual(0u, Profiler.GetMonoUsedSize());
            Assert.AreEqual(0, Profiler.GetRuntimeMemorySize(null));
            uint allocated = Profiler.GetTotalAllocatedMemory();
            uint reserved = Profiler.GetTotalReservedMemory();
            Assert.GreaterOrEqual(reserved, allocated);
            Assert.AreEqual(reserved - allocated, Profiler.GetTotalUnusedReservedMemory());
            Assert.AreEqual("This method only works with internal development builds.",
                            Assert.Throws<NorvaException>(() => NorvaEngineInternal.Reproduction.CaptureScreenshot()).Message);
        }

        // The second listener raises: the first and the third still run.
        public static void ListenerBindingsIsolateFailures()
        {
            ListenerTarget target = new ListenerTarget();
            MethodInfo[] methods = { typeof(ListenerTarget).GetMethod("First"), typeof(ListenerTarget).GetMethod("Second"), typeof(ListenerTarget).GetMethod("Third") };
            GCHandle handle = GCHandle.Alloc(methods);
            try
            {
                WeakListenerBindings.InvokeCallbacks(target, handle, new object[] { "ring" });
                WeakListenerBindings.InvokeCallbacks(null, handle, new object[] { "nobody" });
            }
            finally
            {
                handle.Free();
            }
            CollectionAssert.AreEqual(new[] { "first ring", "third ring" }, target.heard);
        }

        public static void ConsoleWritesReachTheEngine()
        {
            Console.WriteLine("console line {0}", 7);
            Console.Write('c');
            Console.Out.Write((string)null);
            Assert.AreSame(System.Text.Encoding.UTF8, Console.Out.Encoding);
        }

        public static void NativeReferenceEquality()
        {
            TestReference zero = new TestReference(0);
            TestReference a = new TestReference(42);
            TestReference alsoA = new TestReference(42);
            TestReference b = new TestReference(43);
            NativeReference none = null;
            Assert.IsTrue(none == null);
            Assert.IsTrue(zero == null);
            Assert.IsTrue(null == zero);
            Assert.IsFalse(a == null);
            Assert.IsTrue(a == alsoA);
            Assert.IsTrue(a != b);
            Assert.IsTrue(a.Equals(alsoA));
            Assert.IsFalse(a.Equals("text"));
            Assert.IsTrue(zero.Equals("text"));
            Assert.IsFalse((bool)zero);
            Assert.IsFalse((bool)none);
            Assert.IsTrue((bool)a);
            Assert.AreEqual(42, a.GetHashCode());
            Assert.AreEqual(new TestReference(0x100000005L).GetHashCode(), 5);
        }

        // Ids, seconds and texts of the stored reports, in listed order.
        public static string DescribeReports()
        {
            List<string> parts = new List<string>();
            foreach (CrashReport report in CrashReport.reports)
                parts.Add(report.time.ToString("yyyy-MM-dd HH:mm:ss", System.Globalization.CultureInfo.InvariantCulture) + "=" + report.text);
            CrashReport last = CrashReport.lastReport;
            parts.Add("last:" + (last == null ? "none" : last.text));
            return string.Join("|", parts.ToArray());
        }

        // The list is read once per run; tests start over.
        public static void SmallUtilities()
        {
            Assert.AreEqual("", ReflectionHelpers.BytesToText(null));
            Assert.AreEqual("", ReflectionHelpers.BytesToText(new byte[7]));
            Assert.AreEqual("00ff10a0050607fe", ReflectionHelpers.BytesToText(new byte[] { 0, 255, 16, 160, 5, 6, 7, 254, 9 }));
            Assert.AreEqual(typeof(string), ReflectionHelpers.GetTypeInAssembly("System.String", "mscorlib"));
            Assert.IsNull(ReflectionHelpers.GetTypeInAssembly("Nothing.Here", "NoSuchAssembly"));
            Assert.Throws<InvalidOperationException>(() => ReflectionHelpers.GetFixedHelperMethod("Any"));

            Assert.IsNull(PlayerStubs.FindAsset("a", typeof(Object)));
            Assert.IsFalse(PlayerStubs.IsPersistent(null));
            Assert.IsNull(PlayerStubs.GetAssetPath(null));
            Assert.IsTrue(PlayerStubs.SetDirty(null, true));
            Assert.IsTrue(PlayerStubs.Ping(null, 1, false));

            Assert.AreEqual(3, new LineCountMarkerAttribute().lines);
            Assert.AreEqual(5, new LineCountMarkerAttribute(5).lines);
            LineRangeMarkerAttribute lines = new LineRangeMarkerAttribute();
            Assert.AreEqual(3, lines.minLines);
            Assert.AreEqual(3, lines.maxLines);
            LimitsMarkerAttribute limits = new LimitsMarkerAttribute(-1f, 2f);
            Assert.AreEqual(0, limits.order);
            limits.order = 4;
            Assert.AreEqual(4, limits.order);
            Assert.AreEqual(2f, limits.max);
            MarkerIntPair pair = new MarkerIntPair(1, 2);
            Assert.AreEqual(2, pair.second);
        }

        public static void ForgetReports()
        {
            typeof(CrashReport).GetField("s_InternalReports", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, null);
        }

        public static void RemoveAllReports() { CrashReport.RemoveAll(); }

        public static void FormatterFormats()
        {
            Assert.AreEqual("a 1 b", StringFormatter.Format("a {0} {1}", 1, "b"));
            Assert.Throws<FormatException>(() => StringFormatter.Format("{1}", 1));
        }

        // The native test holds button 0 down (pressed this frame) at (12, 34).
        public static void MouseAsTheInputManagerHasIt()
        {
            Assert.IsTrue(Input.GetMouseButton(0));
            Assert.IsTrue(Input.GetMouseButtonDown(0));
            Assert.IsFalse(Input.GetMouseButtonUp(0));
            Assert.IsFalse(Input.GetMouseButton(1));
            foreach (int outside in new[] { -1, -324, 247, 1000, int.MaxValue, int.MinValue })
            {
                Assert.IsFalse(Input.GetMouseButton(outside), outside.ToString());
                Assert.IsFalse(Input.GetMouseButtonDown(outside), outside.ToString());
                Assert.IsFalse(Input.GetMouseButtonUp(outside), outside.ToString());
            }
            Assert.AreEqual(new Vector3(12, 34, 0), Input.mousePosition);
        }

        // The records the input side fills keep their fields in the native order.
        public static void InputRecordsAndLegacyPlayers()
        {
            string[] touch = { "m_FingerId", "m_Position", "m_RawPosition", "m_PositionDelta", "m_TimeDelta", "m_TapCount", "m_Phase" };
            FieldInfo[] fields = typeof(Touch).GetFields(BindingFlags.Instance | BindingFlags.NonPublic);
            CollectionAssert.AreEqual(touch, Array.ConvertAll(fields, f => f.Name));
            int previous = -1;
            foreach (string name in touch)
            {
                int offset = Marshal.OffsetOf(typeof(Touch), name).ToInt32();
                Assert.Greater(offset, previous, name);
                previous = offset;
            }
            object boxed = new Touch();
            typeof(Touch).GetField("m_TapCount", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(boxed, 3);
            typeof(Touch).GetField("m_Phase", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(boxed, TouchPhase.Ended);
            Assert.AreEqual(3, ((Touch)boxed).tapCount);
            Assert.AreEqual(TouchPhase.Ended, ((Touch)boxed).phase);
            Assert.Less(Marshal.OffsetOf(typeof(AccelerationEvent), "m_Acceleration").ToInt32(), Marshal.OffsetOf(typeof(AccelerationEvent), "m_TimeDelta").ToInt32());

            Gyroscope gyro = (Gyroscope)Activator.CreateInstance(typeof(Gyroscope), BindingFlags.Instance | BindingFlags.NonPublic, null, new object[] { 2 }, null);
            Assert.AreEqual(2, typeof(Gyroscope).GetField("gyroIndex", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(gyro));

            NetworkPlayer player = new NetworkPlayer("127.0.0.1", 25000);
            Assert.AreEqual(0, typeof(NetworkPlayer).GetField("index", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(player));
        }

        public static Texture2D s_CursorTexture;

        // The native test reads the cursor state after each call.
        public static void CursorWithoutHotSpot()
        {
            s_CursorTexture = new Texture2D(4, 4);
            Cursor.SetCursor(s_CursorTexture, CursorMode.Auto);
        }

        public static void CursorWithHotSpot() { Cursor.SetCursor(s_CursorTexture, new Vector2(1.5f, 2.5f), CursorMode.ForceSoftware); }

        public static void DefaultCursor() { Cursor.SetCursor(null, new Vector2(3, 3), CursorMode.Auto); }

        public static string CursorTextureText() { return s_CursorTexture.GetInstanceID().ToString(); }
    }
}
