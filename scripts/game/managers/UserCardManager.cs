// The user-card manager in its least form: the card value its requests send.
public class UserCardManager
{
    public int CardValue;

    public static UserCardManager Instance { get { return ManagerSingleton<UserCardManager>.Instance; } }
}
