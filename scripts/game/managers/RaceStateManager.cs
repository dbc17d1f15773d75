// The race state in its least form: whether a race is on, and the replies it was
// handed.
public class RaceStateManager : ReplyLedger
{
    public bool Active;

    public RaceStateManager() : base("race state") { }

    public static RaceStateManager Instance { get { return ManagerSingleton<RaceStateManager>.Instance; } }

    public void ApplyC1(ParamObject p) { Apply("c1", p); }
    public void ApplyC2(ParamObject p) { Apply("c2", p); }
    public void ApplyC3(ParamObject p) { Apply("c3", p); }
    public void ApplyC4(ParamObject p) { Apply("c4", p); }
    public void ApplyC5(ParamObject p) { Apply("c5", p); }
    public void ApplyWorldC20(ParamObject p) { Keep("world", p); }

    void Apply(string operation, ParamObject p)
    {
        LogUtil.Log("race ", operation, " ", p.ParamsToJson(), " ", p.ResultToJson());
        Keep(operation, p);
    }

    public override void Clear()
    {
        base.Clear();
        Active = false;
    }
}
