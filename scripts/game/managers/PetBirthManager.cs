// The pet-birth windows' state and the last birth's result: the born pet and
// its owner.
using System.Collections;

public class PetBirthManager
{
    const string StateLine = "pet birth state ";
    const string ResultLine = "pet birth result ";

    public Hashtable State;
    public UserData ResultUser;
    public PetData ResultPet;

    public static PetBirthManager Instance { get { return ManagerSingleton<PetBirthManager>.Instance; } }

    public void ApplyBirthState(ParamObject p)
    {
        LogUtil.Log(StateLine, p.ResultToJson());
        var state = p.GetResult<Hashtable>(GameProtocolTable.PetBirthStateKey);
        if (state != null)
            State = state;
    }

    public void ApplyBirthResult(ParamObject p)
    {
        LogUtil.Log(ResultLine, p.ResultToJson());
        ResultUser = UserDataManager.Instance.ParseUser(p.GetResultObject(GameProtocolTable.UserEntryKey), false);
        var pet = p.GetResult<Hashtable>(GameProtocolTable.PetEntryKey);
        ResultPet = pet == null ? null : PetData.FromEntry(pet, null);
    }

    public void Clear()
    {
        State = null;
        ResultUser = null;
        ResultPet = null;
    }
}
