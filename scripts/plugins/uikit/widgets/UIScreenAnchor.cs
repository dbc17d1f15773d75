// Keeps its object on one of nine points of a reference rectangle (a
// widget's bounds, a panel's clip region or the virtual screen, an object's
// bounds, or a camera's pixel rectangle) plus a relative and a pixel offset.
// By default it runs once after start and again after each screen-size
// change.
using NorvaEngine;

public class UIScreenAnchor : MonoBehaviour
{
    public Camera uiCamera;
    public GameObject container;
    public UIWidget legacyWidgetContainer;
    [System.NonSerialized] protected Transform cachedTransform;
    [System.NonSerialized] protected Animation cachedAnimation;
    [System.NonSerialized] protected UIScreenRoot screenRoot;
    public UIAnchorSide side = UIAnchorSide.MiddleCenter;
    public bool runOnce = true;
    public Vector2 relativeOffset = Vector2.zero;
    public Vector2 pixelOffset = Vector2.zero;
    [System.NonSerialized] public Rect rectangle = new Rect(0f, 0f, 0f, 0f);
    [System.NonSerialized] protected bool started;

    public void Awake()
    {
        cachedTransform = transform;
        cachedAnimation = GetComponent<Animation>();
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
        if (container == null && legacyWidgetContainer != null)
        {
            container = legacyWidgetContainer.gameObject;
            legacyWidgetContainer = null;
        }
        screenRoot = UITools.FindInParents<UIScreenRoot>(gameObject);
        if (uiCamera == null)
            uiCamera = UITools.FindCameraForLayer(gameObject.layer);
        Update();
        started = true;
    }

    public void Update()
    {
        if (cachedAnimation != null && cachedAnimation.enabled && cachedAnimation.isPlaying)
            return;
        Transform parent = container != null ? container.transform.parent : null;
        Transform relativeTo = container != null ? (parent != null ? parent : container.transform) : null;
        UIReferenceArea.Source source = UIReferenceArea.Measure(container, relativeTo, uiCamera, screenRoot, out rectangle);
        if (source == UIReferenceArea.Source.None)
            return;
        Rect r = rectangle;
        float x = r.x + r.width * 0.5f, y = r.y + r.height * 0.5f;
        if (side != UIAnchorSide.MiddleCenter)
        {
            if (side == UIAnchorSide.MiddleRight || side == UIAnchorSide.UpperRight || side == UIAnchorSide.LowerRight)
                x = r.xMax;
            else if (side != UIAnchorSide.UpperCenter && side != UIAnchorSide.LowerCenter)
                x = r.x;
            if (side == UIAnchorSide.UpperCenter || side == UIAnchorSide.UpperRight || side == UIAnchorSide.UpperLeft)
                y = r.yMax;
            else if (side != UIAnchorSide.MiddleLeft && side != UIAnchorSide.MiddleRight)
                y = r.y;
        }
        x += pixelOffset.x + relativeOffset.x * r.width;
        y += pixelOffset.y + relativeOffset.y * r.height;
        Vector3 world;
        if (source == UIReferenceArea.Source.Camera)
        {
            if (uiCamera.orthographic)
            {
                x = Mathf.Round(x);
                y = Mathf.Round(y);
            }
            float depth = uiCamera.WorldToScreenPoint(cachedTransform.position).z;
            world = uiCamera.ScreenToWorldPoint(new Vector3(x, y, depth));
        }
        else
        {
            Vector3 p = new Vector3(Mathf.Round(x), Mathf.Round(y), 0f);
            UIPanel panel = container.GetComponent<UIPanel>();
            if (panel != null)
                p = panel.transform.TransformPoint(p);
            else if (parent != null)
                p = parent.TransformPoint(p);
            p.z = cachedTransform.position.z;
            world = p;
        }
        if (cachedTransform.position != world)
            cachedTransform.position = world;
        if (runOnce && Application.isPlaying)
            enabled = false;
    }
}
