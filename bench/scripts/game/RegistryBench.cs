// The registries fed from decoded replies: 1,000 users with 20 items each through
// the user registry (main section, detail section, the items through the bag's
// item build), and a list of 2,000 own items through the bag's list parse into
// its key, category and page indexes. Each anchor is a plain loop reading the
// same keys with the same conversions into dictionaries of plain records. Both
// sides read the same prepared objects; each loop returns a count.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    public static class RegistryBench
    {
        public const int Users = 1000;
        public const int ItemsPerUser = 20;
        public const int ListItems = 2000;
        const int ConfiguredIds = 40;
        static readonly DateTime Now = new DateTime(2026, 5, 1, 12, 0, 0);
        static ArrayList users;
        static ArrayList itemList;
        static Dictionary<string, PlainConfig> plainConfigs;

        public class PlainConfig
        {
            public int category, kind, timeLimit, stackSize, useLimit;
            public List<int[]> pages = new List<int[]>();
        }

        public class PlainItem
        {
            public string id, owner, key, info, decoded, url;
            public PlainConfig config;
            public ulong uid;
            public int pet, stack, count, use, placed, value1, value2;
            public DateTime expiry, date1, date2, date3, date4;
            public float ratio;
        }

        public class PlainUser
        {
            public int id;
            public readonly int[] ints = new int[60];
            public readonly string[] texts = new string[16];
            public readonly DateTime[] dates = new DateTime[8];
            public double x, y;
            public List<PlainItem> items;
        }

        static string ItemId(int n) { return (0x10000000 | ((n % 8) << 20) | n).ToString("X8"); }

        static Hashtable ItemObject(int n, ulong uid)
        {
            return new Hashtable {
                { G.ItemIdKey, ItemId(n % ConfiguredIds) }, { G.ItemNumberKey, uid.ToString(CultureInfo.InvariantCulture) },
                { G.ItemExpiryKey, "2026-06-01 00:00:00" }, { G.ItemCountKey, "1" }, { G.ItemPetKey, (n % 3).ToString(CultureInfo.InvariantCulture) },
                { G.ItemInfoKey, "info" },
            };
        }

        public static int Setup(int which, int count)
        {
            RecordBase.ServerTime = Now;
            UserDataManager.Instance.SelfUserId = 1;
            UserDataManager.Instance.VisitedUserId = 2;
            var xml = new StringBuilder("<items>");
            for (int n = 0; n < ConfiguredIds; n++)
                xml.AppendFormat("<i id=\"{0}\" pages=\"{1}_{2},9_{2}\" days=\"30\"/>", ItemId(n), n % 8, n % 3);
            ItemConfigManager.Instance.Clear();
            ItemConfigManager.Instance.LoadItemConfigs(xml.Append("</items>").ToString());
            plainConfigs = new Dictionary<string, PlainConfig>();
            foreach (KeyValuePair<string, StdItem> entry in ItemConfigManager.Instance.ItemsById)
            {
                var plain = new PlainConfig {
                    category = entry.Value.category, kind = entry.Value.kind, timeLimit = entry.Value.timeLimit, stackSize = entry.Value.stackSize,
                    useLimit = entry.Value.useLimit };
                foreach (IntPair page in entry.Value.kindRefs)
                    plain.pages.Add(new[] { page.First, page.Second });
                plainConfigs[entry.Key] = plain;
            }
            users = new ArrayList();
            for (int u = 0; u < Users; u++)
            {
                var items = new ArrayList();
                for (int i = 0; i < ItemsPerUser; i++)
                    items.Add(ItemObject(u + i, (ulong)(u * ItemsPerUser + i)));
                users.Add(new Hashtable {
                    { G.UserIdKey, (10000 + u).ToString(CultureInfo.InvariantCulture) }, { G.UserNameKey, CommonUtil.EncodeBase64("Player " + u) },
                    { G.UserLevelKey, (u % 60).ToString(CultureInfo.InvariantCulture) }, { G.UserKindKey, "1" },
                    { G.UserXKey, (17912345 + u).ToString(CultureInfo.InvariantCulture) }, { G.UserYKey, "-7412345" },
                    { G.UserPhotoKey, "http%3A%2F%2Fphotos%2F1.jpg" }, { G.UserValue4Key, "3" },
                    { G.UserDetailKey, new Hashtable {
                        { G.DetailPointsCapKey, "100" }, { G.DetailPointsKey, "40" }, { G.UserDetail2Key, CommonUtil.EncodeBase64("hello") },
                        { G.DetailCapacityKey, "4" }, { G.DetailDate2Key, "2026-04-01 10:00:00" },
                        { G.DetailNestedAKey, new Hashtable { { G.NestedDateKey, "2026-07-01 00:00:00" }, { G.NestedIntKey, "3" } } },
                        { G.DetailCapacityItemsKey, items } } },
                });
            }
            itemList = new ArrayList();
            for (int n = 0; n < ListItems; n++)
                itemList.Add(ItemObject(n, (ulong)n));
            UserDataManager.Instance.Clear();
            BagManager.Instance.Clear();
            return users.Count + itemList.Count;
        }

        public static int GameUsers(int which, int count)
        {
            int items = 0;
            for (int n = 0; n < count; n++)
                foreach (object entry in users)
                    items += UserDataManager.Instance.ParseUser(entry, true).capacityItems.Count;
            return items;
        }

        // The reads of a plain loop: one probe per key, the invariant parses.
        static string Text(Hashtable t, string key)
        {
            if (t == null)
                return "";
            return t[key] as string ?? "";
        }

        static int Int(Hashtable t, string key)
        {
            int value;
            return int.TryParse(Text(t, key), NumberStyles.Integer, CultureInfo.InvariantCulture, out value) ? value : 0;
        }

        static long Long(Hashtable t, string key)
        {
            long value;
            return long.TryParse(Text(t, key), NumberStyles.Integer, CultureInfo.InvariantCulture, out value) ? value : 0;
        }

        static DateTime Date(Hashtable t, string key)
        {
            DateTime value;
            string text = t == null ? null : t[key] as string;
            return text != null && DateTime.TryParse(text, CultureInfo.CurrentCulture, DateTimeStyles.AllowWhiteSpaces, out value) ? value
                                                                                                                                  : default(DateTime);
        }

        static string Base64(string text) { return text.Length == 0 ? "" : Encoding.UTF8.GetString(Convert.FromBase64String(text)); }

        static readonly string[] MainInts = {
            G.UserLevelKey, G.UserExpKey, G.UserKindKey, G.UserValue1Key, G.UserCurrentPetKey, G.UserValue2Key, G.UserValue3Key,
            G.UserValue4Key, G.UserMemberPointsKey, G.UserPhotoVersionKey, G.UserFlag1Key };
        static readonly string[] DetailInts = BuildDetailInts();
        static readonly string[] DetailTexts = {
            G.DetailText4Key, G.UserDetail3Key, G.UserDetail2Key, G.DetailText1Key, G.DetailText8Key, G.DetailText6Key, G.DetailText5Key,
            G.DetailText7Key };

        static string[] BuildDetailInts()
        {
            var keys = new List<string>();
            foreach (string key in G.DetailValueKeys)
                if (key != null)
                    keys.Add(key);
            keys.AddRange(new[] { G.DetailPointsCapKey, G.DetailPointsKey, G.DetailSecondaryExpKey, G.DetailCapacityKey, G.DetailCapacityKey,
                G.DetailMemberUsedKey, G.DetailMemberUsedKey, G.DetailFlag1Key });
            return keys.ToArray();
        }

        static PlainItem PlainItemOf(object value, string owner)
        {
            var o = value as Hashtable;
            if (o == null)
                return null;
            var item = new PlainItem { id = Text(o, G.ItemIdKey) };
            if (!plainConfigs.TryGetValue(item.id, out item.config))
                return null;
            string ownerText = Text(o, G.ItemOwnerKey);
            item.owner = ownerText.Length == 0 ? owner : ownerText;
            item.pet = Int(o, G.ItemPetKey);
            ulong.TryParse(Text(o, G.ItemNumberKey), NumberStyles.Integer, CultureInfo.InvariantCulture, out item.uid);
            item.expiry = Date(o, G.ItemExpiryKey);
            item.stack = Int(o, G.ItemStackStateKey);
            item.count = Int(o, G.ItemCountKey);
            item.use = Int(o, G.ItemUseCountKey);
            item.date1 = Date(o, G.ItemDate1Key);
            item.date2 = Date(o, G.ItemDate2Key);
            item.placed = Int(o, G.ItemPlacedKey);
            item.value1 = Int(o, G.ItemValue1Key);
            item.date3 = Date(o, G.ItemDate3Key);
            item.info = Text(o, G.ItemInfoKey);
            item.decoded = Base64(Text(o, G.ItemBase64Key));
            item.url = Uri.UnescapeDataString(Text(o, G.ItemUrlKey));
            item.value2 = Int(o, G.ItemValue2Key);
            item.date4 = Date(o, G.ItemDate4Key);
            item.key = item.id + "_" + item.uid;
            if (item.config.category == 1)
                item.ratio = (float)((item.expiry - Now).Ticks / 864000000000.0) / item.config.timeLimit;
            return item;
        }

        public static int AnchorUsers(int which, int count)
        {
            var registry = new Dictionary<int, PlainUser>();
            int items = 0;
            for (int n = 0; n < count; n++)
                foreach (object entry in users)
                {
                    var u = (Hashtable)entry;
                    int id = Int(u, G.UserIdKey);
                    PlainUser user;
                    if (!registry.TryGetValue(id, out user))
                        registry[id] = user = new PlainUser { id = id };
                    user.texts[0] = Base64(Text(u, G.UserNameKey));
                    for (int i = 0; i < MainInts.Length; i++)
                        user.ints[i] = Int(u, MainInts[i]);
                    user.x = Long(u, G.UserXKey) / 100000.0;
                    user.y = Long(u, G.UserYKey) / 100000.0;
                    user.texts[1] = Text(u, G.UserMemberExpiryKey);
                    user.texts[2] = Uri.UnescapeDataString(Text(u, G.UserPhotoKey));
                    var d = u[G.UserDetailKey] as Hashtable;
                    if (d == null)
                        continue;
                    for (int i = 0; i < DetailTexts.Length; i++)
                        user.texts[3 + i] = i >= 1 && i <= 4 ? Base64(Text(d, DetailTexts[i])) : Text(d, DetailTexts[i]);
                    for (int i = 0; i < DetailInts.Length; i++)
                        user.ints[MainInts.Length + i] = Int(d, DetailInts[i]);
                    user.dates[0] = Date(d, G.DetailDate2Key);
                    var a = d[G.DetailNestedAKey] as Hashtable;
                    user.dates[1] = Date(a, G.NestedDateKey);
                    user.ints[58] = (byte)Int(a, G.NestedIntKey);
                    var b = d[G.DetailNestedBKey] as Hashtable;
                    user.dates[2] = Date(b, G.NestedDateKey);
                    user.ints[59] = (byte)Int(b, G.NestedIntKey);
                    user.dates[3] = Date(d, G.DetailDate1Key);
                    user.dates[4] = Date(d, G.DetailDate5Key);
                    user.items = new List<PlainItem>();
                    var list = d[G.DetailCapacityItemsKey] as ArrayList;
                    if (list != null)
                        foreach (object value in list)
                        {
                            PlainItem item = PlainItemOf(value, id.ToString(CultureInfo.InvariantCulture));
                            if (item != null && item.expiry > Now)
                                user.items.Add(item);
                        }
                    items += user.items.Count;
                }
            return items;
        }

        public static int GameItemList(int which, int count)
        {
            int held = 0;
            for (int n = 0; n < count; n++)
            {
                BagManager.Instance.Clear();
                BagManager.Instance.ParseItemList(itemList, "1");
                held += BagManager.Instance.OwnItems.Count;
            }
            return held;
        }

        static List<PlainItem> ListOf<K>(Dictionary<K, List<PlainItem>> map, K key)
        {
            List<PlainItem> list;
            if (!map.TryGetValue(key, out list))
                map[key] = list = new List<PlainItem>();
            return list;
        }

        public static int AnchorItemList(int which, int count)
        {
            int held = 0;
            for (int n = 0; n < count; n++)
            {
                var all = new List<PlainItem>();
                var byKey = new Dictionary<string, PlainItem>();
                var byCategory = new Dictionary<int, Dictionary<int, List<PlainItem>>>();
                var byCategoryOnly = new Dictionary<int, List<PlainItem>>();
                var byPage = new Dictionary<int, Dictionary<int, List<PlainItem>>>();
                foreach (object value in itemList)
                {
                    PlainItem item = PlainItemOf(value, "1");
                    if (item == null)
                        continue;
                    PlainItem stored;
                    if (byKey.TryGetValue(item.key, out stored))
                    {
                        stored.count = item.count;
                        continue;
                    }
                    all.Add(item);
                    byKey[item.key] = item;
                    Dictionary<int, List<PlainItem>> kinds;
                    if (!byCategory.TryGetValue(item.config.category, out kinds))
                        byCategory[item.config.category] = kinds = new Dictionary<int, List<PlainItem>>();
                    ListOf(kinds, item.config.kind).Add(item);
                    ListOf(byCategoryOnly, item.config.category).Add(item);
                    foreach (int[] page in item.config.pages)
                    {
                        Dictionary<int, List<PlainItem>> tabs;
                        if (!byPage.TryGetValue(page[0], out tabs))
                            byPage[page[0]] = tabs = new Dictionary<int, List<PlainItem>>();
                        ListOf(tabs, page[1]).Add(item);
                    }
                }
                held += all.Count;
            }
            return held;
        }
    }
}
