// One user's record: the own player and every user the server tells of. The
// registry fills it from the server's user object; windows, managers and requests
// read its identity, its numbers with their floors and caps, its pets and its
// eight timed slots.
using System;
using System.Collections;
using System.Collections.Generic;
using NorvaEngine;

public partial class UserData : RecordBase
{
    static readonly int[] AllowanceTable = { 0, 1, 2, 3, 4, 5, 6 };

    public int id;
    public string idText;
    public string name;
    public string detailText1;
    public string detailText2;
    public string detailText3;
    public string photoUrl;
    public PetData selectedPet;
    public string detailText4;
    public Dictionary<int, PetData> pets;
    public string memberExpiry;
    public string detailText5;
    public string detailText6;
    public string detailText7;
    public int[] memberAllowances;
    public WalletData wallet;
    public string detailText8;
    public readonly TimedSlotValue[] slots = new TimedSlotValue[GameProtocolTable.SlotKeys.Length];
    public List<BagItem> capacityItems;
    public int kind;
    public int userValue1;
    public int photoVersion;
    public Vector3 position;
    public int currentPetId;
    // Values the user module's replies write into the own record, and the two
    // whose changes are announced.
    public readonly int[] replyValues = new int[GameProtocolTable.OwnValueKeys.Length];
    public int notifiedCount;
    public int notifiedValue;
    // Where the user stands in the shared scene: a number, a text and since when.
    public int sceneValue;
    public string sceneText;
    public DateTime sceneTime;
    public int userValue2;
    public int memberPoints;
    public int detailValue1;
    public int detailValue2;
    public DateTime detailDate1;
    public int detailValue3;
    public int detailValue4;
    public int memberUsed;
    public int memberUsedAtLoad;
    public int detailValue5;
    public int detailValue6;
    public int secondaryExp;
    public int exp;
    public int level;
    public int points;
    public int pointsCap;
    public DateTime detailDate2;
    public DateTime detailDate3;
    public byte detailByte1;
    public DateTime detailDate4;
    public byte detailByte2;
    public int detailValue7;
    public int capacity;
    public int capacityAtLoad;
    public int baseCapacity;
    public int detailValue8;
    public double coordX;
    public double coordY;
    public int userValue3;
    public int userValue4;
    public bool userFlag1;
    public int detailValue9;
    public int detailValue10;
    public int detailValue11;
    public int detailValue12;
    public int detailValue13;
    public int detailValue14;
    public int detailValue15;
    public int detailValue16;
    public int detailValue17;
    public int detailValue18;
    public int detailValue19;
    public int detailValue20;
    public int detailValue21;
    public int detailValue22;
    public DateTime detailDate5;
    public int detailValue23;
    public int detailValue24;
    public int detailValue25;
    public bool detailFlag1;
    public int detailValue26;
    public bool registered;

    public UserData()
    {
        position = Vector3.zero;
        detailText4 = "";
        pets = new Dictionary<int, PetData>();
        memberAllowances = (int[])AllowanceTable.Clone();
        detailValue7 = 1;
        capacity = 2;
        baseCapacity = 2;
        detailValue8 = 1;
        for (int i = 0; i < slots.Length; i++)
            slots[i] = new TimedSlotValue();
    }

    public string IdText
    {
        get
        {
            if (string.IsNullOrEmpty(idText))
                idText = id.ToString();
            return idText;
        }
    }

    public void SetIdText(string text)
    {
        idText = text;
        id = CommonUtil.ParseInt(text);
    }

    public bool IsLocalUser() { return registered && IdText == UserDataManager.Instance.SelfUserIdText; }
    public bool IsFirstKind { get { return kind == 1; } }
    public bool CanAfford(int amount) { return wallet.CanAfford(amount); }

    public PetData SelectedPet { get { return selectedPet; } set { selectedPet = value; } }
    public int CurrentPetId { get { return currentPetId; } set { currentPetId = value; } }
    public string CurrentPetIdText { get { return currentPetId.ToString(); } }
    public int UserValue2 { get { return userValue2; } set { userValue2 = value; } }
    public string MemberExpiry { get { return memberExpiry; } set { memberExpiry = value; } }
    public int SecondaryExp { get { return secondaryExp; } set { secondaryExp = value; } }

    public override string ToString()
    {
        return string.Format(GameProtocolTable.UserTextFormat, id, name, level, photoUrl, photoVersion, kind);
    }

    public string GetShareText()
    {
        return CommonUtil.JoinWithInnerSeparator(GameProtocolTable.UserShareLiteral, IdText, id, name, userValue1, currentPetId,
            userValue2);
    }

    // The seven fields of the user's card; everything else as a new record has it.
    public UserData Clone()
    {
        return new UserData { name = name, level = level, photoVersion = photoVersion, photoUrl = photoUrl,
            memberPoints = memberPoints, id = id, kind = kind };
    }

    static string PhotoBase { get { return AppManager.Config.setting13 ?? ""; } }

    public string GetPhotoPath() { return PhotoPath(photoVersion, GameProtocolTable.PhotoSeparator, GameProtocolTable.PhotoSuffix); }
    public string GetNextPhotoPath() { return PhotoPath(photoVersion + 1, GameProtocolTable.PhotoSeparator, GameProtocolTable.PhotoSuffix); }
    public string GetPhotoPathAlt() { return PhotoPath(photoVersion, GameProtocolTable.PhotoAltSeparator, GameProtocolTable.PhotoSuffix); }

    public string GetPhotoPathSuffix()
    {
        return PhotoPath(photoVersion, GameProtocolTable.PhotoSeparator, GameProtocolTable.PhotoVersionSuffix) + photoVersion;
    }

    string PhotoPath(int version, string beforeId, string suffix)
    {
        string separator = GameProtocolTable.PhotoSeparator;
        return string.Concat(PhotoBase, (id / 20000).ToString(), separator, id.ToString(), separator, version.ToString(), beforeId,
            IdText, suffix);
    }

    // The own record's balances, when the object is of the own user.
    public static void UpdateWalletFromServer(Hashtable serverObject)
    {
        if (serverObject == null)
            return;
        UserDataManager users = UserDataManager.Instance;
        if (CommonUtil.GetValue(serverObject, GameProtocolTable.UserIdKey, 0) != users.SelfUserId)
            return;
        users.GetSelfUser().wallet.SetCoins(CommonUtil.GetValue(serverObject, GameProtocolTable.WalletCoinsKey, 0));
        users.GetSelfUser().wallet.SetBonusCoins(CommonUtil.GetValue(serverObject, GameProtocolTable.WalletBonusCoinsKey, 0));
        users.GetSelfUser().wallet.SetSecondCurrency(CommonUtil.GetValue(serverObject, GameProtocolTable.WalletSecondCurrencyKey, 0));
    }

    // The server sends map coordinates times 100,000. The division is in double
    // precision on the whole value, so 17,999,999 reads as 179.99999.
    public static double CoordinateOf(long scaled) { return scaled / 100000.0; }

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
        int slot = Array.IndexOf(GameProtocolTable.SlotItemKinds, item.GetKind());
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
