// The kit's helpers on game objects: children, activation with the panels'
// hook-up, layers, hierarchy, destruction, calls by name, names, files in the
// persistent data folder, the clipboard and small values.
using System;
using System.IO;
using NorvaEngine;
using Object = NorvaEngine.Object;

public static partial class UITools
{
    // The platform code the kit decides by (input defaults, keyboards, pixel
    // rules): the engine's, unless a test set another; -1 keeps the engine's.
    public static int platformOverride = -1;

    public static int GetPlatform() { return platformOverride >= 0 ? platformOverride : (int)Application.platform; }

    // Creation.

    public static GameObject CreateChild(GameObject parent)
    {
        GameObject made = new GameObject();
        if (parent != null)
        {
            Transform t = made.transform;
            t.parent = parent.transform;
            t.localPosition = Vector3.zero;
            t.localRotation = Quaternion.identity;
            t.localScale = Vector3.one;
            made.layer = parent.layer;
        }
        return made;
    }

    public static GameObject CreateChild(GameObject parent, bool undo) { return CreateChild(parent); }

    public static T CreateChild<T>(GameObject parent) where T : Component
    {
        GameObject made = CreateChild(parent);
        made.name = DisplayTypeName<T>();
        return made.AddComponent<T>();
    }

    public static T CreateChild<T>(GameObject parent, bool undo) where T : Component { return CreateChild<T>(parent); }

    public static GameObject CreateChildFromPrefab(GameObject parent, Object prefab)
    {
        GameObject copy = Object.Instantiate(prefab) as GameObject;
        if (copy != null && parent != null)
        {
            Transform t = copy.transform;
            t.parent = parent.transform;
            t.localPosition = Vector3.zero;
            t.localRotation = Quaternion.identity;
            t.localScale = Vector3.one;
            copy.layer = parent.layer;
        }
        return copy;
    }

    public static T GetOrAddComponent<T>(GameObject go) where T : Component
    {
        T found = go.GetComponent<T>();
        if (found == null)
            found = go.AddComponent<T>();
        return found;
    }

    // Activation.

    public static void SetActive(GameObject go, bool state) { SetActive(go, state, true); }

    public static void SetActive(GameObject go, bool state, bool compatibilityMode)
    {
        if (!go)
            return;
        if (state)
        {
            ActivateTree(go.transform, compatibilityMode);
            EnsurePanelsCreated(go.transform);
        }
        else
            DeactivateTree(go.transform);
    }

    static void ActivateTree(Transform t, bool compatibilityMode)
    {
        t.gameObject.SetActive(true);
        if (!compatibilityMode)
            return;
        int n = t.childCount;
        for (int i = 0; i < n; ++i)
            if (t.GetChild(i).gameObject.activeSelf)
                return;
        for (int i = 0; i < n; ++i)
            ActivateTree(t.GetChild(i), true);
    }

    static void DeactivateTree(Transform t) { t.gameObject.SetActive(false); }

    static void EnsurePanelsCreated(Transform t)
    {
        UIWidget widget = t.GetComponent<UIWidget>();
        if (widget != null)
            widget.AttachToPanel();
        int n = t.childCount;
        for (int i = 0; i < n; ++i)
            EnsurePanelsCreated(t.GetChild(i));
    }

    public static void SetChildrenActive(GameObject go, bool state)
    {
        Transform t = go.transform;
        int n = t.childCount;
        for (int i = 0; i < n; ++i)
        {
            if (state)
                ActivateTree(t.GetChild(i), false);
            else
                DeactivateTree(t.GetChild(i));
        }
    }

    public static void SetActiveSelf(GameObject go, bool state) { go.SetActive(state); }

    public static bool IsActiveAndEnabled(Behaviour b) { return b && b.enabled && b.gameObject.activeInHierarchy; }

    public static bool GetActive(Behaviour b) { return IsActiveAndEnabled(b); }

    public static bool IsActiveInHierarchy(GameObject go) { return go && go.activeInHierarchy; }

    // Layers and hierarchy.

    public static void SetLayerRecursively(GameObject go, int layer)
    {
        go.layer = layer;
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; ++i)
            SetLayerRecursively(t.GetChild(i).gameObject, layer);
    }

    public static void SetLayerOfChildren(Transform t, int layer)
    {
        for (int i = 0; i < t.childCount; ++i)
            SetLayerRecursively(t.GetChild(i).gameObject, layer);
    }

    public static bool IsDescendant(Transform parent, Transform child)
    {
        if (parent == null || child == null)
            return false;
        for (Transform at = child; at != null; at = at.parent)
            if (at == parent)
                return true;
        return false;
    }

    public static GameObject FindRootObject(GameObject go)
    {
        Transform t = go.transform;
        while (t.parent != null)
            t = t.parent;
        return t.gameObject;
    }

    public static string GetHierarchyPath(GameObject go)
    {
        if (go == null)
            return "";
        string path = go.name;
        for (Transform t = go.transform.parent; t != null; t = t.parent)
            path = t.name + UIKitTexts.PathSeparator + path;
        return path;
    }

    public static T FindInParents<T>(GameObject go) where T : Component
    {
        if (go == null)
            return null;
        return go.GetComponentInParent<T>();
    }

    public static T FindInParents<T>(Transform t) where T : Component { return t == null ? null : FindInParents<T>(t.gameObject); }

    public static T[] FindAllActive<T>() where T : Component { return Object.FindObjectsOfType<T>(); }

    // Destruction.

    public static void DestroyObject(Object obj)
    {
        if (!obj)
            return;
        if (Application.isPlaying)
        {
            GameObject go = obj as GameObject;
            if (go != null)
                go.transform.parent = null;
            Object.Destroy(obj);
        }
        else
            Object.DestroyImmediate(obj);
    }

    public static void DestroyObjectNow(Object obj)
    {
        if (!obj)
            return;
        if (Application.isEditor)
            Object.DestroyImmediate(obj);
        else
            Object.Destroy(obj);
    }

    // Messages and calls by name.

    public static void BroadcastToAll(string message)
    {
        GameObject[] all = Object.FindObjectsOfType<GameObject>();
        for (int i = 0; i < all.Length; ++i)
            all[i].SendMessage(message, SendMessageOptions.DontRequireReceiver);
    }

    public static void BroadcastToAll(string message, object argument)
    {
        GameObject[] all = Object.FindObjectsOfType<GameObject>();
        for (int i = 0; i < all.Length; ++i)
            all[i].SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
    }

    // Only handlers the component classes declared in the kit's member table.
    public static void CallOnComponents<T>(GameObject go, string methodName) where T : Component
    {
        T[] components = go.GetComponents<T>();
        for (int i = 0; i < components.Length; ++i)
        {
            UIHandlerEntry handler = UIMemberTable.FindHandler(components[i].GetType(), methodName);
            if (handler != null && handler.parameters.Length == 0)
                handler.Invoke(components[i], null);
        }
    }

    public static void CallOnTree<T>(GameObject go, string methodName) where T : Component
    {
        CallOnComponents<T>(go, methodName);
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; ++i)
            CallOnTree<T>(t.GetChild(i).gameObject, methodName);
    }

    // Names.

    public static string DisplayTypeName<T>() { return ShortTypeName(typeof(T).ToString()); }

    public static string DisplayTypeName(Object obj)
    {
        if (!obj)
            return UIKitTexts.NoObject;
        return ShortTypeName(obj.GetType().ToString());
    }

    static string ShortTypeName(string name)
    {
        if (name.StartsWith(UIKitTexts.KitClassPrefix, StringComparison.Ordinal))
            return name.Substring(UIKitTexts.KitClassPrefix.Length);
        if (name.StartsWith(UIKitTexts.EngineNamespacePrefix, StringComparison.Ordinal))
            return name.Substring(UIKitTexts.EngineNamespacePrefix.Length);
        return name;
    }

    public static string DescribeCall(Object obj, string methodName)
    {
        if (obj == null)
            return UIKitTexts.NoObject;
        string type = obj.GetType().ToString();
        int slash = type.LastIndexOf('/');
        if (slash > 0)
            type = type.Substring(slash + 1);
        return string.IsNullOrEmpty(methodName) ? type : type + "/" + methodName;
    }

    // Files and clipboard.

    public static bool HasFileAccess()
    {
        int platform = GetPlatform();
        return platform != 3 && platform != 5;
    }

    // Only plain names inside the persistent data folder: no separator, no
    // "..", nothing absolute.
    static string PersistentPath(string fileName)
    {
        if (string.IsNullOrEmpty(fileName) || fileName.IndexOf('/') >= 0 || fileName.IndexOf('\\') >= 0 ||
            fileName.Contains("..") || Path.IsPathRooted(fileName) || fileName.IndexOf('\0') >= 0)
        {
            Debug.LogError(UIKitTexts.UnsafeFileName + "\"" + fileName + "\"");
            return null;
        }
        return Application.persistentDataPath + "/" + fileName;
    }

    public static bool SaveFile(string fileName, byte[] bytes)
    {
        if (!HasFileAccess())
            return false;
        string path = PersistentPath(fileName);
        if (path == null)
            return false;
        if (bytes == null)
        {
            if (File.Exists(path))
                File.Delete(path);
            return true;
        }
        // Written beside the old file and renamed over it, so a failed write
        // never leaves half a file behind.
        string scratch = path + ".saving";
        try
        {
            File.WriteAllBytes(scratch, bytes);
            if (File.Exists(path))
                File.Replace(scratch, path, null);
            else
                File.Move(scratch, path);
        }
        catch (Exception e)
        {
            Debug.LogError(e.Message);
            try
            {
                if (File.Exists(scratch))
                    File.Delete(scratch);
            }
            catch (Exception)
            {
            }
            return false;
        }
        return true;
    }

    public static byte[] LoadFile(string fileName)
    {
        if (!HasFileAccess())
            return null;
        string path = PersistentPath(fileName);
        if (path == null || !File.Exists(path))
            return null;
        return File.ReadAllBytes(path);
    }

    public static string GetClipboardText()
    {
        TextEditor editor = new TextEditor();
        editor.Paste();
        return editor.content.text;
    }

    public static void SetClipboardText(string text)
    {
        TextEditor editor = new TextEditor();
        editor.content = new GUIContent(text);
        editor.GainFocus();
        editor.Copy();
    }

    // Values.

    public static int RandomInclusive(int min, int max)
    {
        if (min == max)
            return min;
        return NorvaEngine.Random.Range(min, max + 1);
    }

    public static Vector3 RoundVector(Vector3 v) { return new Vector3(Mathf.Round(v.x), Mathf.Round(v.y), Mathf.Round(v.z)); }

    public static Color PremultiplyAlpha(Color c)
    {
        if (c.a == 1f)
            return c;
        return new Color(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    }

    public static string EncodeColor(Color c) { return UITextLayout.FormatColour24(c); }

    public static Color ParseColor(string text, int offset) { return UITextLayout.DecodeColour24(text, offset); }

    public static string StripMarkup(string text) { return UITextLayout.RemoveTags(text); }

    public static void RecordUndo(Object obj, string name) { }

    public static void SetDirty(Object obj) { }
}
