// The play activity's states; two of its actions change the state's second value.
using System.Collections;

public class PlayStateManager : ActivityStateBook
{
    public static PlayStateManager Instance { get { return ManagerSingleton<PlayStateManager>.Instance; } }

    public void ApplyState(PlayStateDto record)
    {
        ActivityState state = Apply(record);
        if (state == null)
            return;
        var table = record.Param.GetResult<Hashtable>(GameProtocolTable.ActivityTableKey);
        if (record.ActionName == GameProtocolTable.C4)
            state.secondValue = CommonUtil.GetValue(table, GameProtocolTable.ActivityStatusKey, 0);
        else if (record.ActionName == GameProtocolTable.C5)
            state.secondValue = 0;
    }
}
