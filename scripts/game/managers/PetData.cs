// One pet's record in its least form: what the user record's queries and the
// handlers read of it.
using System;
using System.Collections;

public class PetData : RecordBase
{
    public int petId;
    public int ownerId;
    public int state;
    public string dateText = "";
    public string name = "";
    public int level;
    public int counter;
    public int growthStage;
    public int grade;
    public int typeId;
    public int gender;
    public DateTime timerEnd;
    public object attribute;
    // Who holds the pet as a street entry, and until when.
    public int holderId;
    public DateTime holdUntil;

    public bool HasTimeLeft() { return timerEnd > CommonUtil.LocalClock(); }

    // Available to the user unless busy elsewhere; state 300 only when asked for.
    public bool IsAvailableFor(int userId, bool includeState300) { return includeState300 || state != 300; }

    public string GetActorKey() { return "pet" + petId; }
    public void SetLevel(int value) { level = value; }
    public void SetCounter(int value) { counter = value; }
    public void SetGrowthStage(int value) { growthStage = value; }
    public int ComputeGrade() { return grade = level / 10 + 1; }
    public int CountByCode(string code) { return code == GameProtocolTable.A1 ? counter : 0; }

    public static PetData FromEntry(Hashtable entry, PetData reuse)
    {
        PetData pet = reuse ?? new PetData();
        pet.petId = CommonUtil.GetValue(entry, GameProtocolTable.PetIdKey, pet.petId);
        pet.ownerId = CommonUtil.GetValue(entry, GameProtocolTable.PetOwnerKey, pet.ownerId);
        pet.state = CommonUtil.GetValue(entry, GameProtocolTable.PetStateKey, pet.state);
        pet.dateText = CommonUtil.GetValue(entry, GameProtocolTable.PetDateKey, pet.dateText);
        pet.name = CommonUtil.GetValue(entry, GameProtocolTable.PetNameKey, pet.name);
        pet.level = CommonUtil.GetValue(entry, GameProtocolTable.PetLevelKey, pet.level);
        pet.counter = CommonUtil.GetValue(entry, GameProtocolTable.PetCounterKey, pet.counter);
        return pet;
    }
}
