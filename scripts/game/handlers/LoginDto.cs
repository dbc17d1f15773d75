// A request of the sign-in and account module: the two account texts the login
// window took, and the value the reply gives back. It is the account request
// record itself, so the texts the request sends are the ones the handler keeps.
public class LoginDto : FeatureRequest18
{
    public string first
    {
        get { return par1; }
        set { par1 = value; }
    }

    public string second
    {
        get { return par2; }
        set { par2 = value; }
    }

    public int resultValue;
}
