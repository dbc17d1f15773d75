// The base of every UI rectangle (widgets and panels): cached object and
// transform, the parent rectangle and screen root above it, the four anchored
// edges and the frame update that applies them, targets first.
using System.Collections.Generic;
using NorvaEngine;

public abstract class UIRectBase : MonoBehaviour
{
    public UIAnchorPoint leftAnchor = new UIAnchorPoint(0f);
    public UIAnchorPoint rightAnchor = new UIAnchorPoint(1f);
    public UIAnchorPoint bottomAnchor = new UIAnchorPoint(0f);
    public UIAnchorPoint topAnchor = new UIAnchorPoint(1f);
    public UIAnchorUpdate anchorUpdate = UIAnchorUpdate.EveryFrame;

    [System.NonSerialized] public GameObject cachedGameObject;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public List<UIRectBase> children = new List<UIRectBase>();
    [System.NonSerialized] public UIScreenRoot root;
    [System.NonSerialized] public UIRectBase parent;
    [System.NonSerialized] public Camera anchorCamera;
    [System.NonSerialized] public bool changed = true;
    [System.NonSerialized] public bool started;
    [System.NonSerialized] public bool parentFound;
    [System.NonSerialized] public bool anchorsPending = true;
    [System.NonSerialized] public int anchorFrame = -1;
    [System.NonSerialized] public bool anchorsResolved;
    [System.NonSerialized] public float finalAlpha = 1f;
    [System.NonSerialized] public bool rootFound;
    // Mirrors the engine's enabled-and-active state from the engine's own
    // OnEnable and OnDisable messages (and OnDestroy for destruction), so that
    // the panels' frame passes test a field instead of calling the engine.
    [System.NonSerialized] public bool enabledAndActive;
    [System.NonSerialized] public bool destroyed;

    static readonly Vector3[] sideBuffer = new Vector3[4];

    public GameObject GetCachedGameObject()
    {
        if (ReferenceEquals(cachedGameObject, null))
            cachedGameObject = gameObject;
        return cachedGameObject;
    }

    // A component's own transform lives as long as the component, so a plain
    // reference test serves (the frame passes call this for every widget).
    public Transform GetCachedTransform()
    {
        if (ReferenceEquals(cachedTransform, null))
            cachedTransform = transform;
        return cachedTransform;
    }

    public Camera GetAnchorCamera()
    {
        if (!anchorsResolved)
            ResolveAnchors();
        return anchorCamera;
    }

    public bool IsFullyAnchored()
    {
        return leftAnchor.target && rightAnchor.target && topAnchor.target && bottomAnchor.target;
    }

    public bool IsAnchored()
    {
        return (leftAnchor.target || rightAnchor.target || topAnchor.target || bottomAnchor.target) && CanBeAnchored();
    }

    public virtual bool CanBeAnchored() { return true; }

    public virtual bool IsAnchoredVertically() { return bottomAnchor.target || topAnchor.target; }

    public virtual bool IsAnchoredHorizontally() { return leftAnchor.target || rightAnchor.target; }

    public UIRectBase GetParent()
    {
        if (!parentFound)
        {
            parentFound = true;
            parent = FindParentRect();
        }
        return parent;
    }

    UIRectBase FindParentRect()
    {
        Transform up = GetCachedTransform().parent;
        return up != null ? UITools.FindInParents<UIRectBase>(up.gameObject) : null;
    }

    public UIScreenRoot GetRoot()
    {
        if (GetParent())
            return parent.GetRoot();
        if (!rootFound)
        {
            rootFound = true;
            root = UITools.FindInParents<UIScreenRoot>(GetCachedGameObject());
        }
        return root;
    }

    public virtual void OnParentChanged()
    {
        parentFound = false;
        UIRectBase found = FindParentRect();
        if (!ReferenceEquals(found, parent))
        {
            if (parent)
                parent.children.Remove(this);
            parent = found;
            if (found)
                found.children.Add(this);
        }
        rootFound = false;
    }

    public virtual void PerFrameUpdate() { }
    public abstract void StartHook();
    public abstract void PlaceRect(float x, float y, float width, float height);
    public abstract void ApplyAnchors();
    public abstract Vector3[] GetWorldCorners();
    public abstract Vector3[] GetLocalCorners();
    public abstract float GetFinalAlpha(int frame);
    public abstract void SetAlpha(float value);
    public abstract float GetAlpha();

    public virtual void Invalidate(bool includeChildren)
    {
        changed = true;
        if (includeChildren)
            for (int i = 0; i < children.Count; ++i)
                children[i].Invalidate(true);
    }

    public float GetCameraRayDistance()
    {
        if (anchorCamera == null)
            return 0f;
        if (!anchorCamera.orthographic)
        {
            Transform own = GetCachedTransform();
            Transform view = anchorCamera.transform;
            Plane plane = new Plane(own.rotation * Vector3.back, own.position);
            Ray ray = new Ray(view.position, view.rotation * Vector3.forward);
            float distance;
            if (plane.Raycast(ray, out distance))
                return distance;
        }
        return Mathf.Lerp(anchorCamera.nearClipPlane, anchorCamera.farClipPlane, 0.5f);
    }

    public Vector3 GetLocalPosition(UIAnchorPoint anchor, Transform relativeTo)
    {
        if (anchorCamera == null || anchor.targetCamera == null)
            return GetCachedTransform().localPosition;
        Vector3 viewport = anchor.targetCamera.WorldToViewportPoint(anchor.target.position);
        Vector3 world = anchorCamera.ViewportToWorldPoint(viewport);
        if (relativeTo != null)
            world = relativeTo.InverseTransformPoint(world);
        world.x = Mathf.Floor(world.x + 0.5f);
        world.y = Mathf.Floor(world.y + 0.5f);
        return world;
    }

    public virtual Vector3[] GetSideMidpoints(Transform relativeTo)
    {
        Camera camera = GetAnchorCamera();
        if (camera != null)
            return UITools.GetCameraSides(camera, GetCameraRayDistance(), relativeTo);
        Vector3 p = GetCachedTransform().position;
        for (int i = 0; i < 4; ++i)
            sideBuffer[i] = relativeTo != null ? relativeTo.InverseTransformPoint(p) : p;
        return sideBuffer;
    }

    public void ResolveAnchors()
    {
        anchorsResolved = true;
        ResolveRect(leftAnchor);
        ResolveRect(bottomAnchor);
        ResolveRect(rightAnchor);
        ResolveRect(topAnchor);
        anchorCamera = UITools.FindCameraForLayer(GetCachedGameObject().layer);
        ResolveCamera(leftAnchor);
        ResolveCamera(bottomAnchor);
        ResolveCamera(rightAnchor);
        ResolveCamera(topAnchor);
        anchorsPending = true;
    }

    static void ResolveRect(UIAnchorPoint anchor)
    {
        anchor.rect = anchor.target ? anchor.target.GetComponent<UIRectBase>() : null;
    }

    static void ResolveCamera(UIAnchorPoint anchor)
    {
        anchor.targetCamera = anchor.target && !anchor.rect ? UITools.FindCameraForLayer(anchor.target.gameObject.layer) : null;
    }

    // Re-targets the anchored edges so that they keep the rectangle from (x, y)
    // of size (w, h) in the parent's space.
    public void RetargetAnchors(float x, float y, float w, float h)
    {
        Transform up = GetCachedTransform().parent;
        if (leftAnchor.target)
            leftAnchor.RetargetX(up, x);
        if (rightAnchor.target)
            rightAnchor.RetargetX(up, x + w);
        if (bottomAnchor.target)
            bottomAnchor.RetargetY(up, y);
        if (topAnchor.target)
            topAnchor.RetargetY(up, y + h);
    }

    public void ApplyAnchorsNow()
    {
        if (IsAnchored() && anchorUpdate != UIAnchorUpdate.AtStart)
            ApplyAnchors();
    }

    public void ReapplyAnchors()
    {
        ResolveAnchors();
        ApplyAnchorsNow();
    }

    public void AnchorTo(Transform target)
    {
        leftAnchor.target = target;
        rightAnchor.target = target;
        topAnchor.target = target;
        bottomAnchor.target = target;
        ReapplyAnchors();
    }

    public void AnchorTo(GameObject target) { AnchorTo(target ? target.transform : null); }

    public void AnchorTo(GameObject target, int left, int bottom, int right, int top)
    {
        Transform t = target ? target.transform : null;
        leftAnchor.target = t;
        rightAnchor.target = t;
        topAnchor.target = t;
        bottomAnchor.target = t;
        leftAnchor.relative = 0f;
        rightAnchor.relative = 1f;
        bottomAnchor.relative = 0f;
        topAnchor.relative = 1f;
        leftAnchor.absolute = left;
        rightAnchor.absolute = right;
        bottomAnchor.absolute = bottom;
        topAnchor.absolute = top;
        ReapplyAnchors();
    }

    public virtual void OnEnable()
    {
        enabledAndActive = true;
        anchorFrame = -1;
        if (anchorUpdate == UIAnchorUpdate.WhenEnabled)
        {
            anchorsResolved = false;
            anchorsPending = true;
        }
        if (started)
            Initialize();
        anchorFrame = -1;
    }

    public virtual void Initialize()
    {
        changed = true;
        rootFound = false;
        parentFound = false;
        if (GetParent())
            parent.children.Add(this);
    }

    public virtual void OnDisable()
    {
        enabledAndActive = false;
        if (parent)
            parent.children.Remove(this);
        parent = null;
        root = null;
        rootFound = false;
        parentFound = false;
    }

    public void Start()
    {
        started = true;
        Initialize();
        StartHook();
    }

    public void Update()
    {
        if (!anchorsResolved)
            ResolveAnchors();
        int frame = Time.frameCount;
        if (frame == anchorFrame)
            return;
        if (anchorUpdate == UIAnchorUpdate.EveryFrame || anchorsPending)
        {
            anchorFrame = frame;
            anchorsPending = false;
            bool anchored = false;
            anchored |= UpdateTargetFirst(leftAnchor, frame);
            anchored |= UpdateTargetFirst(bottomAnchor, frame);
            anchored |= UpdateTargetFirst(rightAnchor, frame);
            anchored |= UpdateTargetFirst(topAnchor, frame);
            if (anchored)
                ApplyAnchors();
        }
        PerFrameUpdate();
    }

    static bool UpdateTargetFirst(UIAnchorPoint anchor, int frame)
    {
        if (!anchor.target)
            return false;
        if (anchor.rect && anchor.rect.anchorFrame != frame)
            anchor.rect.Update();
        return true;
    }
}
