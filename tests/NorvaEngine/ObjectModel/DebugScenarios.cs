// Script messages to the engine log.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class DebugScenarios
    {
        public static void LogEachKind()
        {
            GameObject context = new GameObject("context");
            Debug.Log("plain message");
            Debug.LogWarning("warning message", context);
            Debug.LogError("error message");
            Debug.Log(null);
            typeof(Debug).GetMethod("Internal_Log", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, new object[] { 7, "level seven", null });
            try
            {
                throw new InvalidOperationException("thrown here");
            }
            catch (Exception e)
            {
                Debug.LogException(e, context);
            }
            Assert.Throws<NullReferenceException>(() => Debug.LogWarning(null));
            Assert.Throws<NullReferenceException>(() => Debug.LogError(null, context));
            Debug.DrawRay(Vector3.zero, Vector3.up);
            Assert.IsFalse(Debug.developerConsoleVisible);
            TestNative.DestroyNow(context);
        }
    }
}
