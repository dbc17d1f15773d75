// As the token channel with its follow-up, and the login window's second query answers yes.
public class TokenLoginAdapterDelayed : TokenLoginAdapterPlain
{
    protected override bool FollowsLogin { get { return true; } }
    protected override bool ReportsAccountSwitch { get { return true; } }
    public override void Logout() { }
    public override bool LoginWindowQuery() { return true; }
}
