// Activates objects, with their children, while the switch on its object is
// on (the on list) or off (the off list).
using System.Collections.Generic;
using NorvaEngine;

public class UISwitchedObjects : MonoBehaviour
{
    public List<GameObject> onList = new List<GameObject>();
    public List<GameObject> offList = new List<GameObject>();
    public GameObject legacyTarget;
    public bool legacyInverse;

    void Awake()
    {
        if (legacyTarget != null)
        {
            if (onList.Count == 0 && offList.Count == 0)
                (legacyInverse ? offList : onList).Add(legacyTarget);
            else
                legacyTarget = null;
        }
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
            UIEventHook.Add(s.onChange, Apply);
    }

    public void Apply()
    {
        if (!enabled || UISwitch.current == null)
            return;
        bool state = UISwitch.current.GetValue();
        for (int i = 0; i < onList.Count; ++i)
            if (onList[i] != null)
                UITools.SetActive(onList[i], state);
        for (int i = 0; i < offList.Count; ++i)
            if (offList[i] != null)
                UITools.SetActive(offList[i], !state);
    }
}
