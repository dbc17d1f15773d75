// The interaction between players in the shared scene, in its least form: the
// replies it was handed and the users marked present.
using System.Collections.Generic;

public class SceneInteraction : ReplyLedger
{
    const string NotOwnLine = "scene interaction without the own user: ";

    public readonly List<int> PresentUsers = new List<int>();

    public SceneInteraction() : base("scene interaction") { }

    public static SceneInteraction Instance { get { return ManagerSingleton<SceneInteraction>.Instance; } }

    public void ApplyWorldC19(ParamObject p) { Keep("world", p); }

    public bool CheckAndApplyA(int actorId, int targetId) { return CheckAndApply("a", actorId, targetId); }
    public bool CheckAndApplyB(int actorId, int targetId) { return CheckAndApply("b", actorId, targetId); }

    bool CheckAndApply(string operation, int actorId, int targetId)
    {
        int self = UserDataManager.Instance.SelfUserId;
        if (actorId != self && targetId != self)
        {
            LogUtil.Log(NotOwnLine, actorId, " ", targetId);
            return false;
        }
        Keep(operation, actorId == self ? targetId : actorId);
        return true;
    }

    public void MarkUser(int userId)
    {
        lock (PresentUsers)
            if (!PresentUsers.Contains(userId))
                PresentUsers.Add(userId);
    }

    public override void Clear()
    {
        base.Clear();
        lock (PresentUsers)
            PresentUsers.Clear();
    }
}
