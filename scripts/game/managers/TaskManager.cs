// The task manager in its least form: it keeps and logs the progress the replies
// report to the tasks.
using System.Collections.Generic;

public class TaskManager
{
    const string ReportLine = "task progress ";

    readonly List<int> reported = new List<int>();

    public static TaskManager Instance { get { return ManagerSingleton<TaskManager>.Instance; } }

    public void ReportProgress(int eventType, int amount, int kind, string text, int value)
    {
        lock (reported)
            reported.Add(eventType);
        LogUtil.Log(ReportLine, eventType, " ", amount);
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
