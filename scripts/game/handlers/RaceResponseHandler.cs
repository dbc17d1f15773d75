// The race module: each reply goes to the race state.
using NorvaEngine;
using G = GameProtocolTable;

public class RaceResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "race reply";
    const string ErrorLine = "race refused";
    const string ErrorResultLine = "race refused: ";

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2, G.C5, 3, G.C3, 4);

    public override void OnSuccess(BaseDto record)
    {
        Debug.Log(EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        RaceStateManager race = RaceStateManager.Instance;
        if (action == 0)
            race.ApplyC1(record.Param);
        else if (action == 1)
            race.ApplyC2(record.Param);
        else if (action == 2)
            race.ApplyC4(record.Param);
        else if (action == 3)
            race.ApplyC5(record.Param);
        else
            race.ApplyC3(record.Param);
    }

    public override void OnError(BaseDto record)
    {
        Debug.Log(ErrorLine);
        base.OnError(record);
        Debug.LogError(ErrorResultLine + record.Param.ResultToJson());
    }
}
