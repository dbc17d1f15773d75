// Every pet the replies have named, by id. A registered parse of a pet updates
// its one record in place, so every holder sees the new values, and files it
// with whoever has the pet now (its keeper while kept, else its owner); a
// detached parse touches neither the registry nor the users.
using System.Collections;
using System.Collections.Generic;

public class PetDataManager
{
    const string NoEntryLine = "pet parse without a pet object";
    const string HolderLine = "pet held by ";

    readonly Dictionary<int, PetData> pets = new Dictionary<int, PetData>();

    public static PetDataManager Instance { get { return ManagerSingleton<PetDataManager>.Instance; } }

    public void AddPet(PetData pet)
    {
        if (pet != null)
            pets[pet.petId] = pet;
    }

    public void RemovePet(PetData pet)
    {
        if (pet != null)
            pets.Remove(pet.petId);
    }

    public void RemovePetById(int petId) { pets.Remove(petId); }

    public PetData GetPet(int id)
    {
        PetData pet;
        return pets.TryGetValue(id, out pet) ? pet : null;
    }

    public PetData GetPetByText(string idText) { return GetPet(CommonUtil.ParseInt(idText)); }

    public List<PetData> GetPetsOfUser(int userId)
    {
        UserData user = UserDataManager.Instance.GetUser(userId);
        return user == null ? new List<PetData>() : user.FindEntries(false);
    }

    // The own pets, and the host's when visiting.
    public int CountScenePets()
    {
        UserDataManager users = UserDataManager.Instance;
        UserData self = users.GetSelfUser();
        int count = self == null ? 0 : self.FindEntries(false).Count;
        if (users.VisitedUserId != users.SelfUserId)
        {
            UserData visited = users.GetVisitedUser();
            if (visited != null)
                count += visited.FindEntries(false).Count;
        }
        return count;
    }

    // "owner_pet" gives the pet id; a key without the second piece gives 0.
    public static int PetIdFromActorKey(string key)
    {
        if (string.IsNullOrEmpty(key))
            return 0;
        string[] pieces = key.Split('_');
        return pieces.Length < 2 ? 0 : CommonUtil.ParseInt(pieces[1]);
    }

    public PetData ParsePet(object data, bool register)
    {
        var entry = data as Hashtable;
        if (entry == null)
        {
            LogUtil.Log(NoEntryLine);
            return null;
        }
        int id = CommonUtil.GetValue(entry, GameProtocolTable.PetIdKey, 0);
        PetData pet = register ? GetPet(id) : null;
        if (pet == null)
        {
            pet = new PetData { petId = id };
            if (register)
                AddPet(pet);
        }
        pet.SetOwnerIdText(CommonUtil.GetValue(entry, GameProtocolTable.PetOwnerKey, ""));
        pet.SetTypeId(CommonUtil.GetValue(entry, GameProtocolTable.PetTypeKey, 0));
        bool ownOfTypeZero = pet.ownerIdText == UserDataManager.Instance.SelfUserIdText && pet.typeId == 0;
        if (!ownOfTypeZero && !PetTypeConfig.Contains(pet.typeId))
            pet.SetTypeId(1);
        pet.gender = CommonUtil.GetValue(entry, GameProtocolTable.PetGenderKey, 0);
        string nameText = CommonUtil.GetValue(entry, GameProtocolTable.PetNameKey, "");
        pet.text2 = CommonUtil.GetValue(entry, GameProtocolTable.PetText2Key, "");
        pet.name = string.IsNullOrEmpty(nameText) ? "" : CommonUtil.DecodeBase64(nameText);
        pet.SetCounter(CommonUtil.GetValue(entry, GameProtocolTable.PetCounterKey, 0));
        pet.SetLevel(CommonUtil.GetValue(entry, GameProtocolTable.PetLevelKey, 0));
        int copied = CommonUtil.GetValue(entry, GameProtocolTable.PetCopiedKey, 0);
        pet.valueOne = CommonUtil.GetValue(entry, GameProtocolTable.PetOneKey, 1);
        pet.ParseDetail(entry[GameProtocolTable.PetDetailKey] as Hashtable);
        // The activity state and its date ride beside the pet's fields; the busy
        // rules of the user record read them.
        pet.state = CommonUtil.GetValue(entry, GameProtocolTable.PetStateKey, pet.state);
        pet.dateText = CommonUtil.GetValue(entry, GameProtocolTable.PetDateKey, pet.dateText);
        pet.copiedValue = copied;
        if (register)
        {
            int holder = pet.IsKept() ? pet.holderId : pet.ownerId;
            LogUtil.Log(HolderLine, holder);
            UserData user = UserDataManager.Instance.GetUser(holder);
            if (user != null)
                user.SetEntry(pet);
        }
        return pet;
    }

    public void ParsePetFromReply(ParamObject p)
    {
        if (p != null)
            ParsePet(p.GetResult<Hashtable>(GameProtocolTable.PetEntryKey), true);
    }

    public void ParsePetFromResponse(ParamObject p) { ParsePetFromReply(p); }

    public void Clear() { pets.Clear(); }
}
