// The stage activity's states; its replies also carry the own bag's items.
using System.Collections;

public class StageStateManager : ActivityStateBook
{
    public static StageStateManager Instance { get { return ManagerSingleton<StageStateManager>.Instance; } }

    public void ApplyState(StageStateDto record)
    {
        if (Apply(record) == null)
            return;
        BagManager.Instance.ParseOwnItems(record.Param);
    }

    // A world reply about the stage while no race is on.
    public void ApplyWorldC20(ParamObject p) { LogUtil.Log("stage world reply ", p.ResultToJson()); }

    // A state push's activity table, like a reply's.
    public void ApplyPush(BaseDto record) { Apply(record); }
}
