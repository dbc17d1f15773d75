// The activity-state manager in its least form: the state value its requests send.
public class ActivityStateManager
{
    public int StateValue;

    public static ActivityStateManager Instance { get { return ManagerSingleton<ActivityStateManager>.Instance; } }
}
