// The event activity's states.
public class EventStateManager : ActivityStateBook
{
    public static EventStateManager Instance { get { return ManagerSingleton<EventStateManager>.Instance; } }

    public void ApplyState(EventStateDto record) { Apply(record); }
}
