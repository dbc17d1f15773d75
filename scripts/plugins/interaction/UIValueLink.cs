// Keeps two members of two components in step at a chosen moment of the
// frame, converting between text and numbers where their types differ.
using System;
using NorvaEngine;

public class UIValueLink : MonoBehaviour
{
    public UIMemberRef source;
    public UIMemberRef target;
    [NonSerialized] object lastValue;
    public UIValueLinkDirection direction = UIValueLinkDirection.SourceToTarget;
    public UIValueLinkMoment moment = UIValueLinkMoment.OnUpdate;

    void Start()
    {
        Sync();
        if (moment == UIValueLinkMoment.OnStart)
            enabled = false;
    }

    void Update()
    {
        if (moment == UIValueLinkMoment.OnUpdate)
            Sync();
    }

    void LateUpdate()
    {
        if (moment == UIValueLinkMoment.OnLateUpdate)
            Sync();
    }

    void FixedUpdate()
    {
        if (moment == UIValueLinkMoment.OnFixedUpdate)
            Sync();
    }

    public void ResetMembers()
    {
        if (source != null)
            source.Forget();
        if (target != null)
            target.Forget();
    }

    // Both ways, a change of the source wins over one of the target.
    public void Sync()
    {
        if (source == null || target == null || !source.IsValid() || !target.IsValid())
            return;
        if (direction == UIValueLinkDirection.SourceToTarget)
        {
            target.Set(source.Get());
            return;
        }
        if (direction == UIValueLinkDirection.TargetToSource)
        {
            source.Set(target.Get());
            return;
        }
        if (source.GetMemberType() != target.GetMemberType())
            return;
        object v = source.Get();
        if (lastValue == null || !lastValue.Equals(v))
        {
            lastValue = v;
            target.Set(v);
            return;
        }
        v = target.Get();
        if (!lastValue.Equals(v))
        {
            lastValue = v;
            source.Set(v);
        }
    }
}
