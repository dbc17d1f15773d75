// The display list, its update event and the sizes of the screen.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class DisplayScenarios
    {
        static int s_Calls;
        static void Count() { s_Calls++; }

        static void Engine(string method, object[] arguments)
        {
            try
            {
                typeof(Display).GetMethod(method, BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        // The native side sized the screen 640 x 480 first.
        public static void ListEventAndSizes()
        {
            Assert.AreEqual(1, Display.displays.Length);
            Assert.AreSame(Display.displays[0], Display.main);
            Assert.AreEqual(640, Display.main.renderingWidth);
            Assert.AreEqual(480, Display.main.renderingHeight);
            Assert.AreEqual(640, Display.main.systemWidth);
            Assert.AreEqual(480, Display.main.systemHeight);
            Display.main.Activate();

            Engine("RecreateDisplayList", new object[] { new IntPtr[] { new IntPtr(1), new IntPtr(2) } });
            Assert.AreEqual(2, Display.displays.Length);
            Assert.AreSame(Display.displays[0], Display.main);
            Assert.Throws<IndexOutOfRangeException>(() => Engine("RecreateDisplayList", new object[] { new IntPtr[0] }));
            Assert.AreEqual(0, Display.displays.Length);

            s_Calls = 0;
            Display.DisplaysUpdatedDelegate handler = Count;
            Display.onDisplaysUpdated += handler;
            Display.onDisplaysUpdated += handler;
            Engine("FireDisplaysUpdated", null);
            Assert.AreEqual(2, s_Calls);
            Display.onDisplaysUpdated -= handler;
            Engine("FireDisplaysUpdated", null);
            Assert.AreEqual(3, s_Calls);
            Display.onDisplaysUpdated -= handler;
            Engine("FireDisplaysUpdated", null);
            Assert.AreEqual(3, s_Calls);
        }
    }
}
