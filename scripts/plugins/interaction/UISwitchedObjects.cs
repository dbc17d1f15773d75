// Activates objects, with their children, while the switch on its object is
// on (the on list) or off (the off list).
using System.Collections.Generic;
using NorvaEngine;

public class UISwitchedObjects : UISwitchedTargets
{
    public List<GameObject> onList = new List<GameObject>();
    public List<GameObject> offList = new List<GameObject>();
    public GameObject legacyTarget;

    protected override void UpgradeLegacy() { Upgrade(onList, offList, ref legacyTarget); }

    protected override void Show(bool state)
    {
        for (int i = 0; i < onList.Count; ++i)
            if (onList[i] != null)
                UITools.SetActive(onList[i], state);
        for (int i = 0; i < offList.Count; ++i)
            if (offList[i] != null)
                UITools.SetActive(offList[i], !state);
    }
}
