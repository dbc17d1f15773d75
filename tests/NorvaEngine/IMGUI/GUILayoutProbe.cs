// The layout's inner state as the fixtures read it: the option records, the
// current tree's group stack and the caches kept per script instance.
using System.Collections;
using System.Reflection;

namespace NorvaEngine.Tests
{
    public static class GUILayoutProbe
    {
        const BindingFlags Inner = BindingFlags.NonPublic | BindingFlags.Instance;
        const BindingFlags Shared = BindingFlags.NonPublic | BindingFlags.Static;

        public static int Kind(GUILayoutOption option)
        {
            return (int)typeof(GUILayoutOption).GetField("type", Inner).GetValue(option);
        }

        public static object Value(GUILayoutOption option)
        {
            return typeof(GUILayoutOption).GetField("value", Inner).GetValue(option);
        }

        static object Current()
        {
            return typeof(GUILayoutUtility).GetField("current", Shared).GetValue(null);
        }

        public static int GroupStackDepth()
        {
            object current = Current();
            return ((Stack)current.GetType().GetField("groupStack", Inner).GetValue(current)).Count;
        }

        public static GUILayoutGroup Root()
        {
            object current = Current();
            return (GUILayoutGroup)current.GetType().GetField("rootGroup", Inner).GetValue(current);
        }

        public static bool HasInstanceCache(int instanceID)
        {
            IDictionary caches = (IDictionary)typeof(GUILayoutUtility).GetField("instanceCaches", Shared).GetValue(null);
            return caches.Contains(instanceID);
        }

        public static GUIStyle SpacerStyle()
        {
            return (GUIStyle)typeof(GUILayoutUtility).GetProperty("spacerStyle", Shared).GetValue(null, null);
        }

        public static bool EndGUIFromException(System.Exception exception)
        {
            return (bool)typeof(GUIUtility).GetMethod("EndGUIFromException", Shared).Invoke(null, new object[] { exception });
        }
    }
}
