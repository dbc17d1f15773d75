// Moves its object towards a target with a frame-rate independent spring and
// tells when it arrives.
using NorvaEngine;

public class UISpringMover : MonoBehaviour
{
    public UIHookCallback onFinished;
    public GameObject eventReceiver;
    public string finishedMessage;
    [System.NonSerialized] public Transform cachedTransform;
    public Vector3 target;
    public float strength = 10f;
    public bool worldSpace;
    public bool ignoreTimeScale;
    public bool refreshCompanion;
    [System.NonSerialized] public float threshold;
    [System.NonSerialized] public UIScrollArea scrollView;

    public static UISpringMover current;

    public static UISpringMover Begin(GameObject go, Vector3 position, float strength)
    {
        UISpringMover mover = go.GetComponent<UISpringMover>();
        if (mover == null)
            mover = go.AddComponent<UISpringMover>();
        mover.target = position;
        mover.strength = strength;
        mover.onFinished = null;
        if (!mover.enabled)
        {
            mover.threshold = 0f;
            mover.enabled = true;
        }
        return mover;
    }

    protected virtual void Start()
    {
        cachedTransform = transform;
        if (refreshCompanion)
            scrollView = UITools.FindInParents<UIScrollArea>(gameObject);
    }

    protected virtual void Update()
    {
        float dt = ignoreTimeScale ? UIClock.DeltaTime() : Time.deltaTime;
        if (worldSpace)
        {
            if (threshold == 0f)
                threshold = (cachedTransform.position - target).sqrMagnitude * 0.001f;
            cachedTransform.position = UIMath.SpringApproach(cachedTransform.position, target, strength, dt);
            if ((cachedTransform.position - target).sqrMagnitude <= threshold)
            {
                cachedTransform.position = target;
                Finish();
            }
        }
        else
        {
            if (threshold == 0f)
                threshold = (cachedTransform.localPosition - target).sqrMagnitude * 0.00001f;
            cachedTransform.localPosition = UIMath.SpringApproach(cachedTransform.localPosition, target, strength, dt);
            if ((cachedTransform.localPosition - target).sqrMagnitude <= threshold)
            {
                cachedTransform.localPosition = target;
                Finish();
            }
        }
        // The item moved inside a scroll view: its bounds and bars follow.
        if (refreshCompanion && scrollView != null)
            scrollView.SyncBars(true);
    }

    void Finish()
    {
        current = this;
        try
        {
            if (onFinished != null)
                onFinished();
            if (eventReceiver != null && !string.IsNullOrEmpty(finishedMessage))
                eventReceiver.SendMessage(finishedMessage, this, SendMessageOptions.DontRequireReceiver);
        }
        catch (System.Exception e)
        {
            UIEventHook.LogThrown(e, this);
        }
        finally
        {
            current = null;
        }
        enabled = false;
    }
}
