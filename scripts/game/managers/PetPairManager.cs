// The own pets' pairs, by the first pet's id, as the pairing replies last told.
using System;
using System.Collections;
using System.Collections.Generic;

public class PetPairManager
{
    const string LoadLine = "pet pairs ";
    const string NotOwnLine = "pet pair of a pet not owned: ";
    const string ChangedLine = "pet pair changed ";

    readonly Dictionary<int, PetPairData> pairs = new Dictionary<int, PetPairData>();
    public DateTime Stamp;

    public static PetPairManager Instance { get { return ManagerSingleton<PetPairManager>.Instance; } }

    public void LoadPairs(BaseDto record, bool replace)
    {
        LogUtil.Log(LoadLine, record.Param.ResultToJson());
        ArrayList list = record.Param.GetResult<ArrayList>(GameProtocolTable.PetPairTableKey);
        lock (pairs)
        {
            if (list != null)
            {
                if (replace)
                    pairs.Clear();
                foreach (object entry in list)
                    Store(entry as Hashtable);
            }
            Stamp = RecordBase.ServerTime;
        }
    }

    public void ApplyPairEntry(ParamObject p)
    {
        var entry = p.GetResult<Hashtable>(GameProtocolTable.PetPairEntryKey);
        if (entry == null)
            return;
        int first = CommonUtil.GetValue(entry, GameProtocolTable.PetPairFirstKey, 0);
        UserData own = UserDataManager.Instance.GetSelfUser();
        if (own == null || !own.HasPet(first))
        {
            LogUtil.Log(NotOwnLine, first);
            return;
        }
        lock (pairs)
            Store(entry);
        LogUtil.Log(ChangedLine, first);
    }

    // A state push's pairing entry, like a pairing reply's.
    public void ApplyPush(BaseDto record) { ApplyPairEntry(record.Param); }

    public void ApplyPairRecord(PetPairDto record)
    {
        if (record == null || record.pair == null || record.pair.first == null)
            return;
        lock (pairs)
        {
            record.pair.second = record.pair.GetSecondPet() ?? record.partner;
            pairs[record.pair.first.petId] = record.pair;
        }
    }

    public PetPairData GetPair(int firstPetId)
    {
        lock (pairs)
        {
            PetPairData pair;
            return pairs.TryGetValue(firstPetId, out pair) ? pair : null;
        }
    }

    public void Clear()
    {
        lock (pairs)
            pairs.Clear();
    }

    void Store(Hashtable entry)
    {
        if (entry == null)
            return;
        PetDataManager pets = PetDataManager.Instance;
        int first = CommonUtil.GetValue(entry, GameProtocolTable.PetPairFirstKey, 0);
        int second = CommonUtil.GetValue(entry, GameProtocolTable.PetPairSecondKey, 0);
        pairs[first] = new PetPairData {
            first = pets.GetPet(first) ?? new PetData { petId = first },
            second = pets.GetPet(second) ?? new PetData { petId = second },
            stateCode = CommonUtil.GetValue(entry, GameProtocolTable.PetPairStateKey, 0),
        };
    }
}
