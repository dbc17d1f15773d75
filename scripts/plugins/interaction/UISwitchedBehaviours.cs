// Enables behaviours while the switch on its object is on (the on list) or
// off (the off list).
using System.Collections.Generic;
using NorvaEngine;

public class UISwitchedBehaviours : UISwitchedTargets
{
    public List<MonoBehaviour> onList = new List<MonoBehaviour>();
    public List<MonoBehaviour> offList = new List<MonoBehaviour>();
    public MonoBehaviour legacyTarget;

    protected override void UpgradeLegacy() { Upgrade(onList, offList, ref legacyTarget); }

    protected override void Show(bool state)
    {
        for (int i = 0; i < onList.Count; ++i)
            if (onList[i] != null)
                onList[i].enabled = state;
        for (int i = 0; i < offList.Count; ++i)
            if (offList[i] != null)
                offList[i].enabled = !state;
    }
}
