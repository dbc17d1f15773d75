// The activity-state manager in its least form: the state value its requests send.
public class ActivityStateManager
{
    static ActivityStateManager instance;
    static readonly object instanceLock = new object();

    public int StateValue;

    public static ActivityStateManager Instance
    {
        get
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new ActivityStateManager();
                return instance;
            }
        }
    }
}
