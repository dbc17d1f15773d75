// The task requests: the task list is asked for only while none is held.
public partial class TaskService : BaseService
{
    public void RequestA1(BaseDto record)
    {
        if (TaskManager.Instance.HasTasks())
        {
            if (record.Callback != null)
                record.Callback(record);
            return;
        }
        SendFeature(record, GameProtocolTable.M27, GameProtocolTable.A1);
    }
}
