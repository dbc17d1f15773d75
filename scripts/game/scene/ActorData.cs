// An actor's data record in its least form: the flag that says its value is sent,
// and the value.
public class ActorData
{
    public bool flag;
    public int value;
}
