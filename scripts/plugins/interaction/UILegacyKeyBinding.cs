// The old form of the focus navigator: its neighbours were components; on
// enable they move, once, into the navigator's empty object fields.
using NorvaEngine;

public class UILegacyKeyBinding : UIFocusNavigator
{
    public Component legacyUp;
    public Component legacyDown;
    public Component legacyLeft;
    public Component legacyRight;
    public Component legacyClick;

    protected override void OnEnable()
    {
        Upgrade(ref clickTarget, ref legacyClick);
        Upgrade(ref leftTarget, ref legacyLeft);
        Upgrade(ref rightTarget, ref legacyRight);
        Upgrade(ref upTarget, ref legacyUp);
        Upgrade(ref downTarget, ref legacyDown);
        base.OnEnable();
    }

    static void Upgrade(ref GameObject field, ref Component legacy)
    {
        if (field != null || legacy == null)
            return;
        field = legacy.gameObject;
        legacy = null;
    }
}
