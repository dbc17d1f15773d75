// Actions between players in the shared scene: each fills a scene-action record
// and hands it to the scene window's handler of its action. The own player's
// actions are not shown back; actions between two players pass the scene
// interaction first.
using System.Collections;
using System.Collections.Generic;
using G = GameProtocolTable;

public class SceneActionResponseHandler : ResponseHandlerBase
{
    const string ListLine = "scene item list";
    const string StartedLine = "scene action started ";

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C5, 1, G.C4, 2, G.C2, 3, G.C3, 4, G.C9, 5, G.C8, 6, G.C6, 7,
        G.C7, 8, G.C14, 9, G.C15, 10, G.C16, 11, G.C17, 12, G.C18, 13);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        object entryValue = record.Param.GetResultObject(G.SceneEntryKey);
        var e = entryValue as Hashtable;
        int self = UserDataManager.Instance.SelfUserId;
        if (action == 0)
        {
            LogUtil.Log(ListLine);
            ((SceneListDto)record).Items = BuildItemList(e);
            return;
        }
        if (action == 1)
        {
            DeliverUsers(e);
            return;
        }
        if (action == 4)
        {
            if (e == null)
                return;
            string selfText = UserDataManager.Instance.SelfUserIdText;
            foreach (DictionaryEntry user in e)
                if (user.Key as string != selfText)
                    App.RunOnMainThread(SceneActionWindow.ShowUser, user.Key);
            return;
        }
        if (e == null)
            return;
        SceneActionDto act = App.CreateDto<SceneActionDto>();
        act.ActorId = CommonUtil.GetValue(e, G.SceneActorKey, 0);
        string handler = record.ActionName;
        switch (action)
        {
            case 2:
                act.TargetId = CommonUtil.GetValue(e, G.TargetUserKey, 0);
                act.CodeNumber = CommonUtil.GetValue(e, G.SceneCodeKey, 0);
                break;
            case 3:
            case 5:
                act.TargetId = CommonUtil.GetValue(e, G.TargetUserKey, 0);
                act.Level = CommonUtil.GetValue(e, G.SceneLevelKey, 0);
                break;
            case 6:
                act.TimeText = CommonUtil.GetValue(e, G.SceneTimeKey, "");
                break;
            case 7:
                act.Detail = CommonUtil.GetValue(e, G.SceneDetailKey, "");
                break;
            case 8:
                act.Amount = CommonUtil.GetValue(e, G.SceneAmountKey, 0);
                break;
            case 9:
                act.TimeText = CommonUtil.GetValue(e, G.SceneTimeKey, "");
                act.Number = CommonUtil.GetValue(e, G.SceneNumberKey, 0);
                object configured = act.ActorId == self ? ActionConfigTable.Find(act.Number) : null;
                if (configured != null)
                    App.RunOnMainThreadDto(delegate { App.StartCoroutine(CreateActionCoroutine(configured)); }, null);
                handler = SceneActionWindow.SecondWindow;
                break;
            case 10:
            case 11:
                act.TargetId = CommonUtil.GetValue(e, G.TargetUserKey, 0);
                if (act.TargetId != self)
                    return;
                SceneInteraction interaction = SceneInteraction.Instance;
                bool applies = action == 10 ? interaction.CheckAndApplyA(act.ActorId, act.TargetId) : interaction.CheckAndApplyB(act.ActorId, act.TargetId);
                if (!applies)
                    return;
                handler = G.C15;
                break;
            case 12:
                act.TargetId = CommonUtil.GetValue(e, G.TargetUserKey, 0);
                act.Name = CommonUtil.GetValue(e, G.SceneNameKey, "");
                act.Count = CommonUtil.GetValue(e, G.SceneCountKey, 0);
                act.Code = CommonUtil.GetValue(e, G.SceneCodeKey, "");
                if (act.ActorId == self)
                    return;
                break;
            case 13:
                act.TargetId = CommonUtil.GetValue(e, G.TargetUserKey, 0);
                if (act.ActorId == self)
                    return;
                break;
        }
        DeliverTo(act, handler);
    }

    static void DeliverTo(BaseDto record, string handler)
    {
        record.Callback = SceneActionWindow.HandlerFor(handler);
        record.FireCallback();
    }

    void DeliverUsers(Hashtable e)
    {
        if (e == null)
            return;
        UserDataManager users = UserDataManager.Instance;
        var list = new List<UserData>();
        foreach (DictionaryEntry entry in e)
        {
            var table = entry.Value as Hashtable;
            if (table == null)
                continue;
            UserData user = users.ParseUser(table, false);
            if (user == null)
                continue;
            if (user.id == users.SelfUserId)
                user = users.GetSelfUser() ?? user;
            user.sceneValue = CommonUtil.GetValue(table, G.SceneIntKey, 0);
            user.sceneText = CommonUtil.GetValue(table, G.SceneTextKey, "");
            user.sceneTime = CommonUtil.ParseDateTime(CommonUtil.GetValue<string>(table, G.SceneTimeKey));
            list.Add(user);
            SceneInteraction.Instance.MarkUser(user.id);
        }
        SceneActionDto act = App.CreateDto<SceneActionDto>();
        act.Users = list;
        DeliverTo(act, G.C5);
    }

    // The reply's counts for the items it names, then every other configured item
    // with its default count, in the window's order.
    public static List<SceneItem> BuildItemList(Hashtable table)
    {
        var items = new List<SceneItem>();
        var listed = new HashSet<int>();
        if (table != null)
        {
            foreach (DictionaryEntry entry in table)
            {
                SceneItem item = SceneItemTable.Find(CommonUtil.ParseInt(entry.Key == null ? null : entry.Key.ToString()));
                if (item == null)
                    continue;
                item.count = CommonUtil.ParseInt(entry.Value == null ? null : entry.Value.ToString());
                items.Add(item);
                listed.Add(item.id);
            }
        }
        foreach (SceneItem item in SceneItemTable.All())
            if (!listed.Contains(item.id))
                items.Add(item);
        items.Sort(SceneActionWindow.CompareItems);
        return items;
    }

    public static IEnumerator CreateActionCoroutine(object configured)
    {
        LogUtil.Log(StartedLine, configured);
        yield return null;
    }

    public override void OnError(BaseDto record) { }
}
