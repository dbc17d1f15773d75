// Moves a clipped panel's object to a target local position while shifting
// the panel's clip offset the other way, so the view glides over its content.
using NorvaEngine;

public class UIPanelGlide : MonoBehaviour
{
    public UIHookCallback onFinished;
    [System.NonSerialized] public UIPanel panel;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public UIScrollArea scrollView;
    public Vector3 target;
    public float strength = 10f;

    public static UIPanelGlide current;

    public static UIPanelGlide Begin(GameObject go, Vector3 position, float strength)
    {
        UIPanelGlide glide = go.GetComponent<UIPanelGlide>();
        if (glide == null)
            glide = go.AddComponent<UIPanelGlide>();
        glide.target = position;
        glide.strength = strength;
        glide.onFinished = null;
        glide.enabled = true;
        return glide;
    }

    protected virtual void Start()
    {
        panel = GetComponent<UIPanel>();
        scrollView = UIScrollArea.On(gameObject);
        cachedTransform = transform;
    }

    protected virtual void Update() { Advance(); }

    public virtual void Advance()
    {
        float dt = UIClock.DeltaTime();
        Vector3 before = cachedTransform.localPosition;
        Vector3 after = UIMath.SpringApproach(before, target, strength, dt);
        bool last = false;
        if ((after - target).sqrMagnitude < 0.01f)
        {
            after = target;
            enabled = false;
            last = true;
        }
        cachedTransform.localPosition = after;
        Vector3 offset = after - before;
        Vector2 clip = panel.GetClipOffset();
        panel.SetClipOffset(clip.x - offset.x, clip.y - offset.y);
        if (scrollView != null)
            scrollView.SyncBars(false);
        if (last && onFinished != null)
        {
            current = this;
            try
            {
                onFinished();
            }
            catch (System.Exception e)
            {
                UIEventHook.LogThrown(e, this);
            }
            finally
            {
                current = null;
            }
        }
    }
}
