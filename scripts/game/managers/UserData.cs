// One user's record in its least form: the id, the name and the values the
// application core reads, and the eight timed slots the user wears or places.
using System.Collections;

public class UserData : RecordBase
{
    public int userId;
    public string userName = "";
    public int level;
    public int kind;
    public string photoPath = "";
    public int photoVersion;
    public readonly TimedSlotValue[] slots = new TimedSlotValue[GameProtocolTable.SlotKeys.Length];

    public UserData()
    {
        for (int i = 0; i < slots.Length; i++)
            slots[i] = new TimedSlotValue();
    }

    public int Level { get { return level < 1 ? 1 : level; } }
    public bool IsFirstKind { get { return kind == 1; } }

    // Refreshes the slots in place from the server's user object.
    public void ParseSlots(Hashtable serverObject)
    {
        for (int i = 0; i < slots.Length; i++)
        {
            Hashtable slot = serverObject == null ? null : serverObject[GameProtocolTable.SlotKeys[i]] as Hashtable;
            slots[i].Parse(slot, GameProtocolTable.SlotDefaults[i]);
        }
    }

    public Hashtable SlotsToTable()
    {
        var table = new Hashtable();
        for (int i = 0; i < slots.Length; i++)
            table.Add(GameProtocolTable.SlotKeys[i], slots[i].ToTable());
        return table;
    }

    // The slot of the item's kind takes the item until it runs out; other kinds fill no slot.
    public void ApplySlotItem(StdItem item)
    {
        int slot = System.Array.IndexOf(GameProtocolTable.SlotItemKinds, item.GetKind());
        if (slot < 0)
            return;
        slots[slot].Value = item.id;
        slots[slot].Expiry = CommonUtil.FormatDateTime(item.expiry, GameProtocolTable.SlotExpiryFormat);
    }

    string GetSlot(int n)
    {
        TimedSlotValue slot = slots[n];
        return slot != null && !string.IsNullOrEmpty(slot.Value) ? slot.Value : GameProtocolTable.SlotDefaults[n];
    }

    TimedSlotValue SetSlot(int n, string text)
    {
        if (slots[n] == null)
            slots[n] = new TimedSlotValue();
        slots[n].Value = text;
        return slots[n];
    }

    public string GetSlot0() { return GetSlot(0); }
    public string GetSlot1() { return GetSlot(1); }
    public string GetSlot2() { return GetSlot(2); }
    public string GetSlot3() { return GetSlot(3); }
    public string GetSlot4() { return GetSlot(4); }
    public string GetSlot5() { return GetSlot(5); }
    public string GetSlot6() { return GetSlot(6); }
    public string GetSlot7() { return GetSlot(7); }
    public TimedSlotValue SetSlot0(string text) { return SetSlot(0, text); }
    public TimedSlotValue SetSlot1(string text) { return SetSlot(1, text); }
    public TimedSlotValue SetSlot2(string text) { return SetSlot(2, text); }
    public TimedSlotValue SetSlot3(string text) { return SetSlot(3, text); }
    public TimedSlotValue SetSlot4(string text) { return SetSlot(4, text); }
    public TimedSlotValue SetSlot5(string text) { return SetSlot(5, text); }
    public TimedSlotValue SetSlot6(string text) { return SetSlot(6, text); }
    public TimedSlotValue SetSlot7(string text) { return SetSlot(7, text); }
}
