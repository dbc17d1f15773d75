// The actor registry in its least form: the actor now selected.
public class ActorManager
{
    static ActorManager instance;
    static readonly object instanceLock = new object();

    public ActorController Selected;

    public static ActorManager Instance
    {
        get
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new ActorManager();
                return instance;
            }
        }
    }
}
