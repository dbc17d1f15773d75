// What scripts meet of native code: messages queued for game objects, and the
// platform objects behind NorvaEngine.iPhone's NSError and NSNotification.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class ScriptNativeScenarios
    {
        // "Global" and "Parent/Child" listen; "Deaf" has no such method; "Sleeping" listens inactive.
        public static void MakeMessageTargets()
        {
            NativeReceiver.Received.Clear();
            TestNative.AddScript(new GameObject("Global"), typeof(NativeReceiver));
            GameObject parent = new GameObject("Parent");
            GameObject child = new GameObject("Child");
            child.transform.parent = parent.transform;
            TestNative.AddScript(child, typeof(NativeReceiver));
            new GameObject("Deaf");
            s_Sleeping = new GameObject("Sleeping");
            TestNative.AddScript(s_Sleeping, typeof(NativeReceiver));
            s_Sleeping.SetActive(false);
        }

        public static void ExpectReceived(string expected)
        {
            Assert.AreEqual(expected, string.Join("|", NativeReceiver.Received.ToArray()));
        }

        static GameObject s_Sleeping;

        public static void DestroyMessageTargets()
        {
            foreach (string name in new[] { "Global", "Parent", "Deaf" })
                TestNative.DestroyNow(GameObject.Find(name));
            TestNative.DestroyNow(s_Sleeping);
        }

        // Every entry point the engine assembly binds in the executable resolves.
        public static void EveryInternalEntryPointResolves()
        {
            var missing = new List<string>();
            int bound = 0;
            foreach (Type type in typeof(iPhone).Assembly.GetTypes())
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly))
                {
                    var import = (DllImportAttribute)Attribute.GetCustomAttribute(method, typeof(DllImportAttribute));
                    if (import == null || import.Value != "__Internal")
                        continue;
                    bound++;
                    try
                    {
                        Marshal.Prelink(method);
                    }
                    catch (Exception e)
                    {
                        missing.Add(type.Name + "." + method.Name + ": " + e.GetType().Name);
                    }
                }
            Assert.AreNotEqual(0, bound);
            Assert.IsEmpty(missing, string.Join(", ", missing.ToArray()));
        }

        static iPhone.NSError s_Error;
        static iPhone.NSNotification s_Notification;

        // The address of a native error and of a notification, as decimal text.
        public static void WrapError(string address)
        {
            s_Error = iPhone.NSError.Create(new IntPtr(long.Parse(address)));
            Assert.IsNull(iPhone.NSError.Create(IntPtr.Zero));
        }

        public static void ReadError()
        {
            Assert.AreEqual(-1009, s_Error.code);
            Assert.AreEqual("The Internet connection appears to be offline.", s_Error.description);
            Assert.AreEqual("No route to host", s_Error.reason);
        }

        public static void WrapNotification(string address)
        {
            s_Notification = iPhone.NSNotification.Create(new IntPtr(long.Parse(address)));
            Assert.AreEqual("kNorvaOnOpenURL", s_Notification.name);
            Assert.IsNull(iPhone.NSNotification.Create(IntPtr.Zero));
        }

        // Drops the wrappers; their finalizers release the objects.
        public static void DropWrappers()
        {
            s_Error = null;
            s_Notification = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}
