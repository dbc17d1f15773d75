// Sizes its object to a reference area: width, height or both, with the
// area's height, or keeping an aspect while covering or fitting inside it.
// The result goes to the object's sprite, widget or panel, else its scale.
using NorvaEngine;

public class UISizeFitter : MonoBehaviour
{
    public Camera targetCamera;
    public GameObject container;
    public UIWidget legacyContainerWidget;
    [System.NonSerialized] protected Transform cachedTransform;
    [System.NonSerialized] protected UIWidget cachedWidget;
    [System.NonSerialized] protected UISprite cachedSprite;
    [System.NonSerialized] protected UIPanel cachedPanel;
    [System.NonSerialized] protected UIScreenRoot cachedRoot;
    [System.NonSerialized] protected Animation cachedAnimation;
    public UISizeFitMode fitMode = UISizeFitMode.NoFit;
    public bool runOnce = true;
    public Vector2 sizeFactor = Vector2.one;
    public Vector2 aspectSize = Vector2.one;
    public Vector2 edgeInset = Vector2.zero;
    [System.NonSerialized] public Rect areaRect = new Rect(0f, 0f, 0f, 0f);
    [System.NonSerialized] protected bool started;

    public void Awake()
    {
        cachedAnimation = GetComponent<Animation>();
        areaRect = new Rect(0f, 0f, 0f, 0f);
        cachedTransform = transform;
        cachedWidget = GetComponent<UIWidget>();
        cachedSprite = GetComponent<UISprite>();
        cachedPanel = GetComponent<UIPanel>();
        UICamera.screenResizeHandler += OnScreenResized;
    }

    public void OnDestroy() { UICamera.screenResizeHandler -= OnScreenResized; }

    void OnScreenResized()
    {
        if (started && runOnce)
            Update();
    }

    public void Start()
    {
        if (container == null && legacyContainerWidget != null)
        {
            container = legacyContainerWidget.gameObject;
            legacyContainerWidget = null;
        }
        if (targetCamera == null)
            targetCamera = UITools.FindCameraForLayer(gameObject.layer);
        cachedRoot = UITools.FindInParents<UIScreenRoot>(gameObject);
        Update();
        started = true;
    }

    // The size of the given mode for an area of w x h, starting from size.
    public static Vector2 FitSize(UISizeFitMode mode, Vector2 size, float w, float h, Vector2 factor, Vector2 aspect)
    {
        switch (mode)
        {
            case UISizeFitMode.ScaleWithHeight: return new Vector2(factor.x * h, factor.y * h);
            case UISizeFitMode.CoverKeepAspect:
                return w / h <= aspect.x / aspect.y ? new Vector2(aspect.x * h / aspect.y, h) : new Vector2(w, aspect.y * w / aspect.x);
            case UISizeFitMode.ContainKeepAspect:
                return w / h >= aspect.x / aspect.y ? new Vector2(aspect.x * h / aspect.y, h) : new Vector2(w, aspect.y * w / aspect.x);
        }
        if (mode != UISizeFitMode.HeightOnly)
            size.x = factor.x * w;
        if (mode != UISizeFitMode.WidthOnly)
            size.y = factor.y * h;
        return size;
    }

    public void Update()
    {
        if (cachedAnimation != null && cachedAnimation.isPlaying)
            return;
        if (fitMode == UISizeFitMode.NoFit)
            return;
        Transform parent = cachedTransform.parent;
        Transform relativeTo = container != null ? (parent != null ? parent : container.transform) : null;
        UIReferenceArea.Source source = UIReferenceArea.Measure(container, relativeTo, targetCamera, cachedRoot, out areaRect);
        if (source == UIReferenceArea.Source.None)
            return;
        float adjust = source == UIReferenceArea.Source.Camera && cachedRoot != null ? cachedRoot.GetPixelSizeAdjustment() : 1f;
        float w = areaRect.width, h = areaRect.height;
        if (adjust != 1f && h > 1f)
        {
            float s = cachedRoot.GetActiveHeight() / h;
            w *= s;
            h *= s;
        }
        Vector3 scale = cachedTransform.localScale;
        Vector2 size = cachedWidget != null ? new Vector2(cachedWidget.width, cachedWidget.height) : new Vector2(scale.x, scale.y);
        size = FitSize(fitMode, size, w, h, sizeFactor, aspectSize);
        bool widthToo = fitMode != UISizeFitMode.HeightOnly;
        bool heightToo = fitMode != UISizeFitMode.WidthOnly;
        Vector3 result;
        if (cachedSprite != null || cachedWidget != null)
        {
            float m = cachedSprite != null && cachedSprite.GetAtlas() != null ? cachedSprite.GetAtlas().GetPixelSize() : 1f;
            if (widthToo)
                cachedWidget.SetWidth(Mathf.RoundToInt(size.x - edgeInset.x * m));
            if (heightToo)
                cachedWidget.SetHeight(Mathf.RoundToInt(size.y - edgeInset.y * m));
            result = Vector3.one;
        }
        else if (cachedPanel != null)
        {
            Vector4 region = cachedPanel.clipRegion;
            if (widthToo)
                region.z = size.x - edgeInset.x;
            if (heightToo)
                region.w = size.y - edgeInset.y;
            cachedPanel.SetClipRegion(region);
            result = Vector3.one;
        }
        else
        {
            result = new Vector3(widthToo ? size.x - edgeInset.x : size.x, heightToo ? size.y - edgeInset.y : size.y, scale.z);
        }
        if (cachedTransform.localScale != result)
            cachedTransform.localScale = result;
        if (runOnce && Application.isPlaying)
            enabled = false;
    }
}
