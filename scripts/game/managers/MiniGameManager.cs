// The mini-game manager in its least form: the best score of the session.
public class MiniGameManager
{
    static MiniGameManager instance;
    static readonly object instanceLock = new object();

    public float BestScore;

    public static MiniGameManager Instance
    {
        get
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new MiniGameManager();
                return instance;
            }
        }
    }
}
