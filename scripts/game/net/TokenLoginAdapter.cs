// A token channel whose login is followed by the check command; logout has no
// effect and the account-switch reply raises event 17.
public class TokenLoginAdapter : TokenLoginAdapterPlain
{
    protected override bool FollowsLogin { get { return true; } }
    protected override bool ReportsAccountSwitch { get { return true; } }
    public override void Logout() { }
}
