// The user-card manager in its least form: the card value its requests send.
public class UserCardManager
{
    static UserCardManager instance;
    static readonly object instanceLock = new object();

    public int CardValue;

    public static UserCardManager Instance
    {
        get
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new UserCardManager();
                return instance;
            }
        }
    }
}
