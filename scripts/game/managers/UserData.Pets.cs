// The user record's pets by id, its current pet, and the filtered lists and counts
// the pet windows ask for.
using System.Collections.Generic;

public partial class UserData
{
    const int SceneKindOfState2 = 256;
    const long TicksPerDay = 864000000000L;

    public PetData GetPet(int petId)
    {
        PetData pet;
        return pets.TryGetValue(petId, out pet) ? pet : null;
    }

    public bool HasPet(int petId) { return pets.ContainsKey(petId); }
    public bool HasPetForItem(int petId) { return pets.ContainsKey(petId); }

    public bool OwnsPet(int petId)
    {
        PetData pet;
        return pets.TryGetValue(petId, out pet) && pet.ownerId == id;
    }

    public void SetEntry(PetData pet)
    {
        if (pet != null)
            pets[pet.petId] = pet;
    }

    public void RemoveEntry(PetData pet)
    {
        if (pet != null)
            pets.Remove(pet.petId);
    }

    // The remembered pet, else the first one, which is then remembered.
    public PetData GetCurrentEntry()
    {
        PetData pet = GetPet(currentPetId);
        if (pet != null)
            return pet;
        foreach (PetData first in pets.Values)
        {
            currentPetId = first.petId;
            return first;
        }
        currentPetId = 0;
        return null;
    }

    delegate bool PetTest(PetData pet);

    List<PetData> Where(PetTest test)
    {
        var found = new List<PetData>();
        foreach (PetData pet in pets.Values)
            if (test(pet))
                found.Add(pet);
        return found;
    }

    int CountWhere(PetTest test)
    {
        int count = 0;
        foreach (PetData pet in pets.Values)
            if (test(pet))
                count++;
        return count;
    }

    static bool IsBusy(PetData pet) { return pet.state == 100 || pet.state == 200; }
    bool IsOwn(PetData pet) { return pet.ownerId == id; }

    public List<PetData> FindPetsByPlace(int place) { return Where(pet => pet.place == place); }
    public List<PetData> FindEntries(bool includeState300) { return Where(pet => pet.IsAvailableFor(id, includeState300)); }

    public List<PetData> FindEntriesForSceneKind(bool includeState300)
    {
        bool state2Only = GameSceneRoot.SceneKind == SceneKindOfState2;
        return Where(pet => pet.IsAvailableFor(id, includeState300) && (pet.state == 2) == state2Only);
    }

    public List<PetData> FindOwnEntries(bool includeState300) { return Where(pet => IsOwn(pet) && pet.IsAvailableFor(id, includeState300)); }

    public List<PetData> FindEntriesInState(int state, bool includeState300)
    {
        return Where(pet => pet.state == state && IsOwn(pet) && pet.IsAvailableFor(id, includeState300));
    }

    public List<PetData> FindOwnPetsByStates(bool includeBusy, bool includeState300)
    {
        return Where(pet => IsOwn(pet) && (includeBusy || !IsBusy(pet)) && (includeState300 || pet.state != 300));
    }

    public List<PetData> FindIdleOwnPets(int state)
    {
        return Where(pet => IsOwn(pet) && !pet.HasTimeLeft() && pet.state != 300 && (!IsBusy(pet) || pet.state == state));
    }

    public int CountEntries(bool includeState300) { return CountWhere(pet => pet.IsAvailableFor(id, includeState300)); }
    public int CountFreePets() { return CountWhere(pet => !IsBusy(pet)); }
    public int CountOwnPetsWithTimeLeft() { return CountWhere(pet => IsOwn(pet) && pet.HasTimeLeft()); }
    public int CountOwnPetsWithTimeLeftInState(int state) { return CountWhere(pet => IsOwn(pet) && pet.HasTimeLeft() && pet.state == state); }

    // Older than three days by the shared clock; an unreadable date is the zero date.
    public int CountStalePets()
    {
        int count = 0;
        foreach (int key in new List<int>(pets.Keys))
        {
            PetData pet = pets[key];
            if (!IsBusy(pet) && (ServerTime - CommonUtil.ParseDateTime(pet.dateText)).Ticks / (double)TicksPerDay > 3)
                count++;
        }
        return count;
    }
}
