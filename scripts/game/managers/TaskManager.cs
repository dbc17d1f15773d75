// The task manager in its least form: it keeps and logs the progress the replies
// report to the tasks.
using System.Collections.Generic;

public class TaskManager
{
    const string ReportLine = "task progress ";
    const string ReplyLine = "task reply ";
    const string ListLine = "task list of ";

    readonly List<int> reported = new List<int>();

    public static TaskManager Instance { get { return ManagerSingleton<TaskManager>.Instance; } }

    public void ReportProgress(int eventType, int amount, int kind, string text, int value)
    {
        lock (reported)
            reported.Add(eventType);
        LogUtil.Log(ReportLine, eventType, " ", amount);
    }

    // A task reply: the list the server reports as finished goes into the record.
    public void ApplyTaskReply(TaskDto record)
    {
        if (record == null)
            return;
        string finished = record.Param.GetResult<string>(GameProtocolTable.TaskFinishedKey);
        if (finished != null)
            record.finishedIds = finished;
        LogUtil.Log(ReplyLine, record.ActionName, " ", record.finishedIds);
    }

    // The reply's task table, logged.
    public void ApplyTaskList(System.Collections.Hashtable table)
    {
        if (table != null)
            LogUtil.Log(ListLine, table.Count);
    }

    // A reward's wallet entry becomes the own user's balances.
    public void ApplyRewardReply(ParamObject p, UserData user)
    {
        if (user == null || p == null || user.id != UserDataManager.Instance.SelfUserId)
            return;
        WalletData wallet = WalletData.FromEntry(p.GetResult<System.Collections.Hashtable>(GameProtocolTable.UserWalletKey));
        if (wallet != null)
            user.wallet = wallet;
    }

    // The event types reported so far, oldest first.
    public int[] Reported()
    {
        lock (reported)
            return reported.ToArray();
    }

    public void Clear()
    {
        lock (reported)
            reported.Clear();
    }
}
