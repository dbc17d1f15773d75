// The stage activity's states; its replies also carry the own bag's items.
using System.Collections;

public class StageStateManager : ActivityStateBook
{
    public static StageStateManager Instance { get { return ManagerSingleton<StageStateManager>.Instance; } }

    public void ApplyState(StageStateDto record)
    {
        if (Apply(record) == null)
            return;
        BagManager.Instance.ParseItemList(record.Param.GetResult<ArrayList>(GameProtocolTable.ItemListKey),
            UserDataManager.Instance.SelfUserIdText);
    }
}
