// The purchase window in its least form: the flag a channel logout sets.
public class PurchaseWindow : WindowBase
{
    public static bool ChannelLoggedOut;
}
