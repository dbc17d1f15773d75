// The actor registry in its least form: the actor now selected.
public class ActorManager
{
    public ActorController Selected;

    public static ActorManager Instance { get { return ManagerSingleton<ActorManager>.Instance; } }
}
