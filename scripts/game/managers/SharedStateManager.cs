// The state several features share, in its least form: the state pushes it was
// handed.
public class SharedStateManager : ReplyLedger
{
    public SharedStateManager() : base("shared state") { }

    public static SharedStateManager Instance { get { return ManagerSingleton<SharedStateManager>.Instance; } }

    public void ApplyPush(BaseDto record) { Keep("push", record); }
}
