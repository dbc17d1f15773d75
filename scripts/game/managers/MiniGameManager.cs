// The mini-game manager in its least form: the best score of the session.
public class MiniGameManager
{
    public float BestScore;

    public static MiniGameManager Instance { get { return ManagerSingleton<MiniGameManager>.Instance; } }
}
