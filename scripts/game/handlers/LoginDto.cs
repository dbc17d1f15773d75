// A request of the sign-in and account module: the two account texts the login
// window took, and the value the reply gives back.
public class LoginDto : BaseDto
{
    public string first;
    public string second;
    public int resultValue;
}
