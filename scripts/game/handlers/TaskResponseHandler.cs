// The task module: every reply goes to the task manager; a finish that includes
// the reward task also runs the configured action on the own selected pet.
using G = GameProtocolTable;

public class TaskResponseHandler : ResponseHandlerBase
{
    const string RewardTaskId = "100021";

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C5, 0, G.C2, 1, G.C4, 2);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        var typed = record as TaskDto;
        TaskManager.Instance.ApplyTaskReply(typed);
        if (action != 2 || typed == null || string.IsNullOrEmpty(typed.finishedIds))
            return;
        // The server's list is matched as text, as its ids are written.
        if (typed.finishedIds.Contains(RewardTaskId))
            App.RunOnMainThread(RunRewardAction, ActionConfigTable.EntryNumber);
    }

    static void RunRewardAction(object entry) { ActionConfigTable.ApplyEntry((int)entry, ActorManager.Instance.Selected); }
}
