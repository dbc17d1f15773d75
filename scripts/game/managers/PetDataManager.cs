// Every pet the replies have named, by id: a second entry of a pet updates its
// record in place.
using System.Collections;
using System.Collections.Generic;

public class PetDataManager
{
    readonly Dictionary<int, PetData> pets = new Dictionary<int, PetData>();

    public static PetDataManager Instance { get { return ManagerSingleton<PetDataManager>.Instance; } }

    // The pet of a reply's entry; with reuse the held record of its id is updated.
    public PetData ParsePet(Hashtable entry, bool reuse)
    {
        if (entry == null)
            return null;
        int id = CommonUtil.GetValue(entry, GameProtocolTable.PetIdKey, 0);
        lock (pets)
        {
            PetData held;
            pets.TryGetValue(id, out held);
            PetData pet = PetData.FromEntry(entry, reuse ? held : null);
            pets[pet.petId] = pet;
            return pet;
        }
    }

    public void ParsePetFromReply(ParamObject p)
    {
        if (p != null)
            ParsePet(p.GetResult<Hashtable>(GameProtocolTable.PetEntryKey), true);
    }

    public PetData GetPet(int id)
    {
        lock (pets)
        {
            PetData pet;
            return pets.TryGetValue(id, out pet) ? pet : null;
        }
    }

    public void Clear()
    {
        lock (pets)
            pets.Clear();
    }
}
