// The top of a UI hierarchy: scales its transform so that everything below
// works in virtual pixels, and answers how many virtual pixels a real one is.
using NorvaEngine;

public class UIScreenRoot : MonoBehaviour
{
    [System.NonSerialized] public Transform cachedTransform;
    public UIRootScaling scaling = UIRootScaling.ScreenPixels;
    public int designHeight = 768;
    public int heightFloor = 320;
    public int heightCeiling = 1536;
    public int designWidth = 1024;
    public bool scaleForDensity;
    public bool shrinkPortrait;
    public bool stretchToDesignAspect;

    public static readonly GrowList<UIScreenRoot> roots = new GrowList<UIScreenRoot>();

    public int GetActiveHeight()
    {
        if (scaling == UIRootScaling.FixedHeight || scaling == UIRootScaling.FixedHeightMobile)
            return designHeight;
        Vector2 size = UITools.GetScreenSize();
        float w = size.x;
        float h = size.y;
        float aspect = w / h;
        if (h < heightFloor)
        {
            h = heightFloor;
            w = h * aspect;
        }
        else if (h > heightCeiling)
        {
            h = heightCeiling;
            w = h * aspect;
        }
        float active = shrinkPortrait && w < h ? h / aspect : h;
        int result = Mathf.RoundToInt(active);
        return scaleForDensity ? UIMath.ScaleForScreenDensity(result) : result;
    }

    public float GetPixelSizeAdjustment() { return GetPixelSizeAdjustment(Mathf.RoundToInt(Screen.height)); }

    public float GetPixelSizeAdjustment(int height)
    {
        int hh = System.Math.Max(2, height);
        if (scaling == UIRootScaling.FixedHeight || scaling == UIRootScaling.FixedHeightMobile)
            return (float)designHeight / hh;
        if (hh < heightFloor)
            return (float)heightFloor / hh;
        if (hh > heightCeiling)
            return (float)heightCeiling / hh;
        return 1f;
    }

    public static float GetPixelSizeAdjustment(GameObject go)
    {
        UIScreenRoot root = UITools.FindInParents<UIScreenRoot>(go);
        return root != null ? root.GetPixelSizeAdjustment() : 1f;
    }

    public static void BroadcastToRoots(string message)
    {
        for (int i = 0; i < roots.count; ++i)
        {
            UIScreenRoot root = roots[i];
            if (root)
                root.BroadcastMessage(message, SendMessageOptions.DontRequireReceiver);
        }
    }

    public static void BroadcastToRoots(string message, object argument)
    {
        if (argument == null)
        {
            Debug.LogError(UIKitTexts.BroadcastNoArgument);
            return;
        }
        for (int i = 0; i < roots.count; ++i)
        {
            UIScreenRoot root = roots[i];
            if (root)
                root.BroadcastMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }
    }

    protected virtual void Awake() { cachedTransform = transform; }

    protected virtual void OnEnable() { roots.Append(this); }

    protected virtual void OnDisable() { roots.RemoveValue(this); }

    protected virtual void Start()
    {
        UIOrthoCameraSizer sizer = GetComponentInChildren<UIOrthoCameraSizer>();
        if (sizer != null)
        {
            Debug.LogWarning(UIKitTexts.SizerUnderRoot, sizer);
            sizer.enabled = false;
            Camera camera = sizer.GetComponent<Camera>();
            if (camera != null)
                camera.orthographicSize = 1f;
        }
        else
            Update();
    }

    protected virtual void Update()
    {
        if (cachedTransform == null)
            return;
        float a = GetActiveHeight();
        if (a <= 0f)
            return;
        float s = 2f / a;
        float sx = s;
        if (stretchToDesignAspect)
            sx = s * Screen.width * designHeight / (Screen.height * designWidth);
        Vector3 scale = cachedTransform.localScale;
        if (Mathf.Abs(scale.x - sx) > float.Epsilon || Mathf.Abs(scale.y - s) > float.Epsilon || Mathf.Abs(scale.z - s) > float.Epsilon)
            cachedTransform.localScale = new Vector3(sx, s, s);
    }
}
