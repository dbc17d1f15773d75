// What the switched behaviours and objects share: an on list and an off list
// following the switch on their object, and the one legacy target of older
// data moved into the lists on wake.
using System.Collections.Generic;
using NorvaEngine;

public abstract class UISwitchedTargets : MonoBehaviour
{
    public bool legacyInverse;

    protected abstract void UpgradeLegacy();

    // Shows the announcing switch's state on the lists' entries.
    protected abstract void Show(bool state);

    // A legacy target goes into the list its inverse flag names, unless the
    // lists already hold entries.
    protected void Upgrade<T>(List<T> onList, List<T> offList, ref T legacyTarget) where T : Object
    {
        if (legacyTarget == null)
            return;
        if (onList.Count == 0 && offList.Count == 0)
            (legacyInverse ? offList : onList).Add(legacyTarget);
        else
            legacyTarget = null;
    }

    void Awake()
    {
        UpgradeLegacy();
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
            UIEventHook.Add(s.onChange, Apply);
    }

    public void Apply()
    {
        if (enabled && UISwitch.current != null)
            Show(UISwitch.current.GetValue());
    }
}
