// The user registry: the own and visited user ids, the session's numeric fields
// and the user records parsed from replies, kept by id when registered.
using System.Collections;
using System.Collections.Generic;

public class UserDataManager
{
    public const string IdKey = GameProtocolTable.UserIdKey;
    public const string NameKey = GameProtocolTable.UserNameKey;
    public const string LevelKey = GameProtocolTable.UserLevelKey;
    // The event the progress tracker counts the own user's fourth value under.
    public const int OwnValueProgressEvent = 58;

    static UserDataManager instance;
    static readonly object instanceLock = new object();

    public int SelfUserId;
    public int VisitedUserId;
    public int LastVisitedUserId;
    public int LoginField1;
    public int LoginField2;
    public int SessionValue;
    readonly Dictionary<int, UserData> users = new Dictionary<int, UserData>();

    public static UserDataManager Instance
    {
        get
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new UserDataManager();
                return instance;
            }
        }
    }

    public string SelfUserIdText { get { return SelfUserId.ToString(); } }

    public void SetOwnUserIdText(string text) { SelfUserId = CommonUtil.ParseInt(text); }

    public void SetVisitedUserId(int id) { VisitedUserId = id; }

    // The reply's user entry, into the registered record of that user.
    public UserData UpdateSelfFromResponse(ParamObject p)
    {
        return p == null ? null : ParseUser(p.GetResultObject(GameProtocolTable.UserEntryKey), true);
    }

    public UserData GetSelfUser() { return GetUser(SelfUserId); }

    // Two values of a reply: one for the own record, one for the registry.
    public void ApplyUserValues(ParamObject p)
    {
        UserData self = GetSelfUser();
        int own = p.GetResult(GameProtocolTable.OwnValueKeys[5], 0);
        if (self != null)
            self.replyValues[5] = own;
        SessionValue = p.GetResult(GameProtocolTable.RegistryValueKey, SessionValue);
        LogUtil.Log("user values ", own, " ", SessionValue);
    }

    public void ApplySelfAndCatalog(ParamObject p)
    {
        LogUtil.LogError("own user and catalogue ", p.ResultToJson());
        UpdateSelfFromResponse(p);
        ItemCatalogManager.Instance.LoadCatalog(p);
    }

    // The reward's text from the wallet entry, then the user entry.
    public void ApplyRewardReply(ParamObject p)
    {
        WalletData reward = WalletData.FromEntry(p.GetResult<Hashtable>(GameProtocolTable.UserWalletKey));
        if (reward != null)
            LogUtil.Log("reward ", reward.coins, " ", reward.secondCurrency, " ", reward.bonusCoins);
        UpdateSelfFromResponse(p);
    }

    public UserData GetUser(int id)
    {
        lock (users)
        {
            UserData user;
            return users.TryGetValue(id, out user) ? user : null;
        }
    }

    public void Clear()
    {
        lock (users)
            users.Clear();
    }

    // A user object of a reply: with register, the registered record of that id is
    // refreshed (or a new one registered); without, a new record nobody keeps.
    public UserData ParseUser(object entry, bool register)
    {
        var table = entry as Hashtable;
        if (table == null)
            return null;
        int id = CommonUtil.GetValue(table, GameProtocolTable.UserIdKey, 0);
        UserData user = register ? GetUser(id) : null;
        if (user == null)
            user = new UserData();
        user.registered = register;
        user.SetIdText(id.ToString());
        FillFromUserObject(user, table, register && id == SelfUserId);
        var detail = table[GameProtocolTable.UserDetailKey] as Hashtable;
        if (detail != null)
            FillFromDetail(user, detail);
        if (register)
            lock (users)
                users[id] = user;
        return user;
    }

    static void FillFromUserObject(UserData user, Hashtable u, bool ownUser)
    {
        user.name = CommonUtil.DecodeBase64(CommonUtil.GetValue(u, GameProtocolTable.UserNameKey, ""));
        user.Level = CommonUtil.GetValue(u, GameProtocolTable.UserLevelKey, 0);
        user.Exp = CommonUtil.GetValue(u, GameProtocolTable.UserExpKey, 0);
        user.kind = CommonUtil.GetValue(u, GameProtocolTable.UserKindKey, 0);
        user.userValue1 = CommonUtil.GetValue(u, GameProtocolTable.UserValue1Key, 0);
        user.currentPetId = CommonUtil.GetValue(u, GameProtocolTable.UserCurrentPetKey, 0);
        user.userValue2 = CommonUtil.GetValue(u, GameProtocolTable.UserValue2Key, 0);
        user.coordX = UserData.CoordinateOf(CommonUtil.GetValue(u, GameProtocolTable.UserXKey, 0L));
        user.coordY = UserData.CoordinateOf(CommonUtil.GetValue(u, GameProtocolTable.UserYKey, 0L));
        user.UserValue3 = CommonUtil.GetValue(u, GameProtocolTable.UserValue3Key, 0);
        user.userValue4 = CommonUtil.GetValue(u, GameProtocolTable.UserValue4Key, 0);
        user.MemberPoints = CommonUtil.GetValue(u, GameProtocolTable.UserMemberPointsKey, 0);
        user.memberExpiry = CommonUtil.GetValue(u, GameProtocolTable.UserMemberExpiryKey, "");
        user.photoUrl = CommonUtil.UrlDecode(CommonUtil.GetValue(u, GameProtocolTable.UserPhotoKey, ""));
        user.photoVersion = CommonUtil.GetValue(u, GameProtocolTable.UserPhotoVersionKey, 0);
        if (ownUser)
            ProgressTracker.Instance.AddProgress(OwnValueProgressEvent, user.userValue4, false);
        user.userFlag1 = CommonUtil.GetValue(u, GameProtocolTable.UserFlag1Key, 0) == 1;
    }

    static int Value(Hashtable d, int n) { return CommonUtil.GetValue(d, GameProtocolTable.DetailValueKeys[n], 0); }
    static string Text(Hashtable d, string key) { return CommonUtil.GetValue(d, key, ""); }
    static string Decoded(Hashtable d, string key) { return CommonUtil.DecodeBase64(Text(d, key)); }
    static System.DateTime Date(Hashtable d, string key) { return CommonUtil.GetValue(d, key, default(System.DateTime)); }

    // The order is the server's contract: the cap before the capped points, the
    // capacity read twice around its floor.
    static void FillFromDetail(UserData user, Hashtable d)
    {
        user.detailText4 = Text(d, GameProtocolTable.DetailText4Key);
        user.detailText3 = Decoded(d, GameProtocolTable.UserDetail3Key);
        user.detailText2 = Decoded(d, GameProtocolTable.UserDetail2Key);
        user.detailText1 = Decoded(d, GameProtocolTable.DetailText1Key);
        user.PointsCap = CommonUtil.GetValue(d, GameProtocolTable.DetailPointsCapKey, 0);
        user.SetCappedPoints(CommonUtil.GetValue(d, GameProtocolTable.DetailPointsKey, 0));
        user.secondaryExp = CommonUtil.GetValue(d, GameProtocolTable.DetailSecondaryExpKey, 0);
        user.detailValue9 = Value(d, 9);
        user.detailText8 = Decoded(d, GameProtocolTable.DetailText8Key);
        user.detailValue10 = Value(d, 10);
        user.detailValue11 = Value(d, 11);
        user.detailValue12 = Value(d, 12);
        user.detailValue14 = Value(d, 14);
        user.detailValue15 = Value(d, 15);
        user.detailValue13 = Value(d, 13);
        user.detailValue16 = Value(d, 16);
        user.detailValue17 = Value(d, 17);
        user.detailValue18 = Value(d, 18);
        user.detailValue19 = Value(d, 19);
        user.detailValue20 = Value(d, 20);
        user.detailDate2 = Date(d, GameProtocolTable.DetailDate2Key);
        var nestedA = d[GameProtocolTable.DetailNestedAKey] as Hashtable;
        user.detailDate3 = Date(nestedA, GameProtocolTable.NestedDateKey);
        user.detailByte1 = (byte)CommonUtil.GetValue(nestedA, GameProtocolTable.NestedIntKey, 0);
        var nestedB = d[GameProtocolTable.DetailNestedBKey] as Hashtable;
        user.detailDate4 = Date(nestedB, GameProtocolTable.NestedDateKey);
        user.detailByte2 = (byte)CommonUtil.GetValue(nestedB, GameProtocolTable.NestedIntKey, 0);
        user.capacity = CommonUtil.GetValue(d, GameProtocolTable.DetailCapacityKey, 0);
        user.capacityAtLoad = user.Capacity;
        user.baseCapacity = CommonUtil.GetValue(d, GameProtocolTable.DetailCapacityKey, 0);
        user.detailValue8 = Value(d, 8);
        user.detailValue1 = Value(d, 1);
        user.detailValue3 = Value(d, 3);
        user.detailText6 = Text(d, GameProtocolTable.DetailText6Key);
        user.detailText5 = Text(d, GameProtocolTable.DetailText5Key);
        user.detailDate1 = Date(d, GameProtocolTable.DetailDate1Key);
        user.detailValue2 = Value(d, 2);
        user.detailValue4 = Value(d, 4);
        user.detailText7 = Text(d, GameProtocolTable.DetailText7Key);
        user.memberUsed = CommonUtil.GetValue(d, GameProtocolTable.DetailMemberUsedKey, 0);
        user.memberUsedAtLoad = CommonUtil.GetValue(d, GameProtocolTable.DetailMemberUsedKey, 0);
        user.detailValue5 = Value(d, 5);
        user.detailValue6 = Value(d, 6);
        user.detailValue25 = Value(d, 25);
        user.detailFlag1 = CommonUtil.GetValue(d, GameProtocolTable.DetailFlag1Key, 0) == 1;
        user.detailValue26 = Value(d, 26);
        user.detailValue21 = Value(d, 21);
        user.detailValue22 = Value(d, 22);
        if (d.Contains(GameProtocolTable.DetailDate5Key))
            user.detailDate5 = Date(d, GameProtocolTable.DetailDate5Key);
        if (d.Contains(GameProtocolTable.DetailValueKeys[23]))
            user.detailValue23 = Value(d, 23);
        if (d.Contains(GameProtocolTable.DetailValueKeys[24]))
            user.detailValue24 = Value(d, 24);
        var slots = d[GameProtocolTable.DetailSlotsKey] as Hashtable;
        if (slots != null)
            user.ParseSlots(slots);
        FillCapacityItems(user, d[GameProtocolTable.DetailCapacityItemsKey] as ArrayList);
        user.detailValue7 = CommonUtil.GetValue(d, GameProtocolTable.DetailValueKeys[7], 1);
    }

    // Each capacity item that is not expired raises the capacity by one.
    static void FillCapacityItems(UserData user, ArrayList items)
    {
        user.capacityItems = new List<BagItem>();
        if (items == null)
            return;
        foreach (object element in items)
        {
            BagItem item = BagManager.Instance.AddItemFromServer(element, user.IdText);
            if (item == null || item.IsExpired())
                continue;
            user.capacityItems.Add(item);
            user.capacity = user.Capacity + 1;
        }
    }
}
