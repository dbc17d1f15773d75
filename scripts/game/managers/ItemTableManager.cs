// Five small tables whose rows name an item with numbers, looked up by id, and
// the state several windows read beside them: the month view of table B, the
// day marks and the value of each user level.
using System;
using System.Collections.Generic;
using System.Xml;

public class ItemListRow
{
    public string ItemId;
    public int Id;
    public uint Value;
    public int Number;
    public int Month;
}

public class ItemRangeRow
{
    public string ItemId;
    public int Id;
    public int Param5;
    public int Value;
}

public class ItemTripleRow
{
    public string ItemId;
    public int Id;
    public int Param5;
    public int ExtraNumber;
    public int Value;
}

public class ItemDetailRow
{
    public string ItemId;
    public string Name;
    public readonly Dictionary<string, int> Costs = new Dictionary<string, int>();
    public int Id;
    public int Value;
    public int Number;

    // "item_cost,item_cost,...": pieces without a cost are skipped.
    public void ParseCosts(string value)
    {
        if (string.IsNullOrEmpty(value))
            return;
        foreach (string piece in value.Split(','))
        {
            if (piece.Length == 0)
                continue;
            string[] parts = piece.Split('_');
            if (parts.Length >= 2)
                Costs[parts[0]] = CommonUtil.ParseInt(parts[1]);
        }
    }
}

// The marks of the month's days, filled by the features that mark them.
public class DayMarkRecord
{
    public int[] DayFlags = new int[0];
}

public class ItemTableManager
{
    public const string ValueAttr = "value";
    public const string NumberAttr = "num";
    public const string MonthAttr = "month";
    public const string ExtraNumberAttr = "extra";
    public const string DetailNumberAttr = "dnum";
    public const string CostsAttr = "costs";
    public const string ListMarker = ",";

    static ItemTableManager instance;

    public readonly Dictionary<int, List<ItemListRow>> RowsByMonth = new Dictionary<int, List<ItemListRow>>();
    public readonly Dictionary<int, ItemListRow> TableB = new Dictionary<int, ItemListRow>();
    public readonly Dictionary<int, ItemListRow> TableA = new Dictionary<int, ItemListRow>();
    public readonly Dictionary<int, ItemRangeRow> RangeRows = new Dictionary<int, ItemRangeRow>();
    public readonly Dictionary<int, ItemTripleRow> TripleRows = new Dictionary<int, ItemTripleRow>();
    public readonly Dictionary<int, ItemDetailRow> DetailRows = new Dictionary<int, ItemDetailRow>();
    public readonly List<ItemDetailRow> DetailList = new List<ItemDetailRow>();
    public readonly DayMarkRecord Marks = new DayMarkRecord();
    public readonly List<object> SpareTable = new List<object>();
    // The value of user levels 1 to 7 and above.
    public readonly int[] LevelValues = { 1, 2, 3, 4, 5, 6, 7 };

    public static ItemTableManager Instance
    {
        get
        {
            if (instance == null)
                instance = new ItemTableManager();
            return instance;
        }
    }

    static int Strict(string text) { return int.Parse(text, System.Globalization.CultureInfo.InvariantCulture); }

    static IEnumerable<XmlNode> Rows(string xml)
    {
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(xml))
            if (node.Attributes != null)
                yield return node;
    }

    ItemListRow ListRow(XmlNode node, bool firstOfList)
    {
        var row = new ItemListRow();
        foreach (XmlAttribute attribute in node.Attributes)
        {
            string value = attribute.Value;
            switch (attribute.Name)
            {
                case ItemConfigManager.RecordIdAttr: row.Id = CommonUtil.ParseInt(value); break;
                case ItemConfigManager.IdAttr:
                    row.ItemId = firstOfList && value.Contains(ListMarker) ? value.Substring(0, value.IndexOf(',')) : value;
                    break;
                case ValueAttr: row.Value = CommonUtil.ParseUInt(value); break;
                case NumberAttr: row.Number = CommonUtil.ParseInt(value); break;
                case MonthAttr: row.Month = CommonUtil.ParseInt(value); break;
            }
        }
        return row;
    }

    public void LoadTableA(string xml)
    {
        foreach (XmlNode node in Rows(xml))
        {
            ItemListRow row = ListRow(node, false);
            TableA[row.Id] = row;
        }
    }

    public void LoadTableB(string xml)
    {
        foreach (XmlNode node in Rows(xml))
        {
            ItemListRow row = ListRow(node, true);
            List<ItemListRow> month;
            if (!RowsByMonth.TryGetValue(row.Month, out month))
                RowsByMonth[row.Month] = month = new List<ItemListRow>();
            month.Add(row);
            TableB[row.Id] = row;
        }
    }

    public void LoadRangeRows(string xml)
    {
        foreach (XmlNode node in Rows(xml))
        {
            var row = new ItemRangeRow();
            foreach (XmlAttribute attribute in node.Attributes)
                switch (attribute.Name)
                {
                    case ItemConfigManager.RecordIdAttr: row.Id = CommonUtil.ParseInt(attribute.Value); break;
                    case ItemConfigManager.Param5Attr: row.Param5 = Strict(attribute.Value); break;
                    case ItemConfigManager.IdAttr: row.ItemId = attribute.Value; break;
                    case ValueAttr: row.Value = Strict(attribute.Value); break;
                }
            RangeRows[row.Id] = row;
        }
    }

    public void LoadTripleRows(string xml)
    {
        foreach (XmlNode node in Rows(xml))
        {
            var row = new ItemTripleRow();
            foreach (XmlAttribute attribute in node.Attributes)
                switch (attribute.Name)
                {
                    case ItemConfigManager.RecordIdAttr: row.Id = CommonUtil.ParseInt(attribute.Value); break;
                    case ItemConfigManager.Param5Attr: row.Param5 = CommonUtil.ParseInt(attribute.Value); break;
                    case ExtraNumberAttr: row.ExtraNumber = CommonUtil.ParseInt(attribute.Value); break;
                    case ItemConfigManager.IdAttr: row.ItemId = attribute.Value; break;
                    case ValueAttr: row.Value = CommonUtil.ParseInt(attribute.Value); break;
                }
            TripleRows[row.Id] = row;
        }
    }

    public void LoadDetailRows(string xml)
    {
        foreach (XmlNode node in Rows(xml))
        {
            var row = new ItemDetailRow();
            foreach (XmlAttribute attribute in node.Attributes)
                switch (attribute.Name)
                {
                    case ItemConfigManager.RecordIdAttr: row.Id = CommonUtil.ParseInt(attribute.Value); break;
                    case ItemConfigManager.IdAttr: row.ItemId = attribute.Value; break;
                    case ValueAttr: row.Value = Strict(attribute.Value); break;
                    case DetailNumberAttr: row.Number = CommonUtil.ParseInt(attribute.Value); break;
                    case CostsAttr: row.ParseCosts(attribute.Value); break;
                    case ItemConfigManager.TextNameAttr: row.Name = attribute.Value; break;
                }
            DetailRows[row.Id] = row;
            DetailList.Add(row);
        }
    }

    static T Find<T>(Dictionary<int, T> table, int id) where T : class
    {
        T row;
        return table.TryGetValue(id, out row) ? row : null;
    }

    public ItemListRow GetTableARow(int id) { return Find(TableA, id); }
    public ItemListRow GetTableBRow(int id) { return Find(TableB, id); }
    public ItemRangeRow GetRangeRow(int id) { return Find(RangeRows, id); }
    public ItemTripleRow GetTripleRow(int id) { return Find(TripleRows, id); }
    public ItemDetailRow GetDetailRow(int id) { return Find(DetailRows, id); }
    public List<ItemDetailRow> GetDetailList() { return DetailList; }

    // This month's list, or the latest month's when this one has none.
    public ItemListRow GetRowOfMonth(int number)
    {
        int month = CommonUtil.LocalClock().Month;
        List<ItemListRow> rows;
        if (!RowsByMonth.TryGetValue(month, out rows))
        {
            int latest = 0;
            foreach (int key in RowsByMonth.Keys)
                latest = Math.Max(latest, key);
            if (!RowsByMonth.TryGetValue(latest, out rows))
                return null;
        }
        return rows.Find(row => row.Number == number);
    }

    public bool IsTodayMarked()
    {
        int day = RecordBase.ServerTime.Day;
        return Marks.DayFlags.Length >= day && Marks.DayFlags[day - 1] != 0;
    }

    public int GetLevelValue()
    {
        UserData self = UserDataManager.Instance.GetSelfUser();
        int level = self == null ? 0 : self.Level;
        if (level < 1)
            return 0;
        return LevelValues[Math.Min(level, 7) - 1];
    }

    public static void Release()
    {
        if (instance != null)
        {
            instance.TableA.Clear();
            instance.RangeRows.Clear();
            instance.TripleRows.Clear();
            instance.DetailRows.Clear();
            instance.DetailList.Clear();
            instance.SpareTable.Clear();
        }
        instance = null;
    }
}
