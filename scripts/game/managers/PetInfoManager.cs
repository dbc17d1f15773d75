// The pet-information lists the pairing windows ask for, by the entries' keys.
using System.Collections;
using System.Collections.Generic;

public class PetInfoManager
{
    readonly Dictionary<int, PetData> infos = new Dictionary<int, PetData>();

    public static PetInfoManager Instance { get { return ManagerSingleton<PetInfoManager>.Instance; } }

    public void LoadList(BaseDto record)
    {
        var table = record.Param.GetResult<Hashtable>(GameProtocolTable.PetInfoListKey);
        if (table == null)
            return;
        lock (infos)
            foreach (DictionaryEntry entry in table)
            {
                var pet = entry.Value as Hashtable;
                int key;
                if (pet != null && int.TryParse(entry.Key as string, out key))
                    infos[key] = PetData.FromEntry(pet, null);
            }
    }

    public PetData GetInfo(int key)
    {
        lock (infos)
        {
            PetData pet;
            return infos.TryGetValue(key, out pet) ? pet : null;
        }
    }

    public void Clear()
    {
        lock (infos)
            infos.Clear();
    }
}
