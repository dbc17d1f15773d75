// The notice shown after an idle disconnection, in its least form.
public class IdleNoticeWindow : WindowBase
{
    public static IdleNoticeWindow Instance;

    void Awake() { Instance = this; }
}
