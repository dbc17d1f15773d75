// Destroying engine objects the way the editor and the player each need.
namespace NorvaEngine.UI
{
    public static class UIObjectUtility
    {
        public static void DestroyDeferredOrNow(Object obj)
        {
            if (obj == null)
                return;
            if (Application.isEditor)
                Object.DestroyImmediate(obj);
            else
                Object.Destroy(obj);
        }

        public static void DestroyDetached(Object obj)
        {
            if (obj == null)
                return;
            if (Application.isPlaying)
            {
                GameObject go = obj as GameObject;
                if (go != null)
                    go.transform.parent = null;
                Object.Destroy(obj);
            }
            else
            {
                Object.DestroyImmediate(obj);
            }
        }
    }
}
