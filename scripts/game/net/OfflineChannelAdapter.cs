// A channel without native operations: it has an account and the login window's
// second query answers yes; everything else, purchases too, has no effect.
public class OfflineChannelAdapter : ChannelAdapterBase
{
    public override bool HasPlatformAccount() { return true; }
    public override bool LoginWindowQuery() { return true; }
    public override void Pay(PayInfo order) { }
}
