// Every item's static definition: its configuration entry by id text, its name
// and description, and the small numeric records category-4 items refer to.
// Filled once at start-up from three XML tables (the extras first, as entries
// resolve them while loading); afterwards it only answers lookups. Ids are exact
// texts: "2a100005" and "2A100005" are two items.
using System;
using System.Collections.Generic;
using System.Xml;

public class ItemTextInfo
{
    public string Id;
    public string Name;
    public string Description;
}

public class ItemExtraInfo
{
    public int Id;
    public int RefId;
    public int Value1;
    public int Value2;
    public int Value3;
}

public class ItemConfigManager
{
    public const string IdAttr = "id";
    public const string CountModeAttr = "countmode";
    public const string StackSizeAttr = "stack";
    public const string TimeLimitAttr = "days";
    public const string OptionFlagAttr = "option";
    public const string Param5Attr = "p5";
    public const string Param6Attr = "p6";
    public const string Param7Attr = "p7";
    public const string PictureAttr = "pic";
    public const string IconAttr = "icon";
    public const string ModelAttr = "model";
    public const string ParamAttr = "param";
    public const string SpecAttr = "spec";
    public const string KindRefsAttr = "pages";
    public const string PairAttr = "pair";
    public const string TextNameAttr = "name";
    public const string TextDescAttr = "desc";
    public const string RecordIdAttr = "rid";
    public const string ExtraValue1Attr = "v1";
    public const string ExtraValue2Attr = "v2";
    public const string ExtraValue3Attr = "v3";
    public const string LinkMarker = "#";
    public const string BadRangeMessage = "item configuration: a range needs three pieces: ";
    const string BeforeIdMessage = "item configuration: an attribute that depends on the category comes before the id: ";

    public readonly Dictionary<string, StdItem> ItemsById = new Dictionary<string, StdItem>();
    public readonly Dictionary<string, ItemTextInfo> TextsById = new Dictionary<string, ItemTextInfo>();
    public readonly Dictionary<int, ItemExtraInfo> ExtrasById = new Dictionary<int, ItemExtraInfo>();

    public static ItemConfigManager Instance { get { return ManagerSingleton<ItemConfigManager>.Instance; } }

    // A child that is not an element ends the load: rows stored before it stay.
    static XmlAttributeCollection AttributesOf(XmlNode node)
    {
        if (node.Attributes == null)
            throw new FormatException("item configuration: a row is not an element: " + node.NodeType);
        return node.Attributes;
    }

    public void LoadItemExtras(string xml)
    {
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(xml))
        {
            var extra = new ItemExtraInfo();
            foreach (XmlAttribute attribute in AttributesOf(node))
            {
                switch (attribute.Name)
                {
                    case RecordIdAttr: extra.Id = extra.RefId = CommonUtil.ParseInt(attribute.Value); break;
                    case ExtraValue1Attr: extra.Value1 = CommonUtil.ParseInt(attribute.Value); break;
                    case ExtraValue3Attr: extra.Value3 = CommonUtil.ParseInt(attribute.Value); break;
                    case ExtraValue2Attr: extra.Value2 = CommonUtil.ParseInt(attribute.Value); break;
                }
            }
            ExtrasById[extra.Id] = extra;
        }
    }

    // A row of an id already held replaces it; a row without an id raises.
    public void LoadItemTexts(string xml)
    {
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(xml))
        {
            var text = new ItemTextInfo();
            foreach (XmlAttribute attribute in AttributesOf(node))
            {
                switch (attribute.Name)
                {
                    case IdAttr: text.Id = attribute.Value; break;
                    case TextNameAttr: text.Name = attribute.Value; break;
                    case TextDescAttr: text.Description = attribute.Value; break;
                }
            }
            TextsById[text.Id] = text;
        }
    }

    public void LoadItemConfigs(string xml)
    {
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(xml))
        {
            var item = new StdItem { id = null };
            foreach (XmlAttribute attribute in AttributesOf(node))
                ReadAttribute(item, attribute.Name, attribute.Value);
            if (string.IsNullOrEmpty(item.modelName))
                item.modelName = item.id;
            ItemsById[item.id] = item;
        }
    }

    static bool Flag(string text) { return CommonUtil.ParseInt(text) == 1; }

    static void NeedsId(StdItem item, string name)
    {
        if (item.id == null)
            throw new FormatException(BeforeIdMessage + name);
    }

    void ReadAttribute(StdItem item, string name, string value)
    {
        switch (name)
        {
            case IdAttr:
                item.id = value;
                item.SetCode(CommonUtil.ParseHexInt(value));
                break;
            case CountModeAttr: item.countMode = CommonUtil.ParseInt(value); break;
            case StackSizeAttr: item.stackSize = CommonUtil.ParseInt(value); break;
            case TimeLimitAttr: item.timeLimit = CommonUtil.ParseInt(value); break;
            case OptionFlagAttr: item.optionFlag = Flag(value); break;
            case Param5Attr: item.param5 = CommonUtil.ParseInt(value); break;
            case Param6Attr: item.param6 = CommonUtil.ParseInt(value); break;
            case Param7Attr: item.param7 = CommonUtil.ParseInt(value); break;
            case PictureAttr: item.pictureName = value; break;
            case IconAttr:
                NeedsId(item, name);
                ReadIcon(item, value);
                break;
            case ModelAttr: item.modelName = value; break;
            case ParamAttr:
                NeedsId(item, name);
                item.paramText = value;
                ReadParam(item, value);
                break;
            case SpecAttr:
                NeedsId(item, name);
                ReadSpec(item, value);
                break;
            case KindRefsAttr: item.kindRefs = ReadPairs(value); break;
            case PairAttr:
                string[] pair = value.Split('_');
                if (pair.Length == 2)
                    item.singlePair = new IntPair(CommonUtil.ParseInt(pair[0]), CommonUtil.ParseInt(pair[1]));
                break;
        }
    }

    static void ReadIcon(StdItem item, string value)
    {
        if (item.category != 4 || string.IsNullOrEmpty(value))
        {
            item.iconName = value;
            return;
        }
        string[] pieces = value.Split('_');
        item.iconName = pieces[0];
        if (pieces.Length >= 2)
            item.iconScale = CommonUtil.ParseFloat(pieces[1]);
    }

    static void ReadParam(StdItem item, string value)
    {
        if (item.category != 4)
            return;
        switch (item.kind)
        {
            case 23:
                if (!string.IsNullOrEmpty(value))
                    item.paramList = value.Split(',');
                return;
            case 27:
                if (string.IsNullOrEmpty(value))
                    return;
                string[] photo = value.Split('_');
                if (photo.Length != 5)
                    return;
                item.category4Byte = (byte)CommonUtil.ParseInt(photo[0]);
                item.kind27ValueA = CommonUtil.ParseInt(photo[1]);
                item.kind27ValueB = CommonUtil.ParseInt(photo[2]);
                item.kind27FactorA = CommonUtil.ParseFloat(photo[3]);
                item.kind27FactorB = CommonUtil.ParseFloat(photo[4]);
                return;
            case 42:
            case 43:
            case 44:
                if (!string.IsNullOrEmpty(value))
                    ReadLink(item, value);
                return;
            default:
                item.useLimit = CommonUtil.ParseInt(value);
                return;
        }
    }

    // "first_second" with an optional "#flag": 1 the day effect, 2 the night texture.
    static void ReadLink(StdItem item, string value)
    {
        if (!value.Contains(LinkMarker))
        {
            ReadLinkPair(item, value);
            return;
        }
        string[] pieces = value.Split('#');
        if (pieces[0].Length > 0)
            ReadLinkPair(item, pieces[0]);
        if (pieces.Length < 2)
            throw new FormatException("item configuration: a link without its flag: " + item.id);
        if (pieces[1].Length > 0)
        {
            int flag = CommonUtil.ParseInt(pieces[1]);
            item.linkFlag1 = flag == 1;
            item.linkFlag2 = flag == 2;
        }
    }

    static void ReadLinkPair(StdItem item, string text)
    {
        string[] pair = text.Split('_');
        if (pair.Length != 2)
            return;
        item.linkFirst = CommonUtil.ParseInt(pair[0]);
        item.linkSecond = CommonUtil.ParseInt(pair[1]);
    }

    void ReadSpec(StdItem item, string value)
    {
        switch (item.category)
        {
            case 1: ReadWearableSpec(item, value); break;
            case 2: ReadCategory2Spec(item, value); break;
            case 4: ReadPlacedSpec(item, value); break;
            case 6:
                if (item.kind != 1)
                    return;
                string[] pieces = value.Split('_');
                if (pieces.Length != 2)
                    return;
                item.category6Value = CommonUtil.ParseInt(pieces[0]);
                item.category6Text = pieces[1];
                break;
            case 7: item.category7Text = value; break;
        }
    }

    static void ReadWearableSpec(StdItem item, string value)
    {
        if (value == "")
            return;
        string[] pieces = value.Split(',');
        if (pieces.Length == 2)
            item.category1Names = pieces[1].Split('#');
        string[] values = pieces[0].Split('_');
        if (values.Length != 4)
            return;
        item.category1Values = new int[4];
        for (int i = 0; i < 4; i++)
            item.category1Values[i] = CommonUtil.ParseInt(values[i]);
    }

    // The range reads strict numbers: a piece that is no number ends the load.
    static void ReadCategory2Spec(StdItem item, string value)
    {
        switch (item.kind)
        {
            case 1:
            case 2:
            case 6:
            case 7:
                string[] pieces = value.Split('_');
                if (pieces.Length != 3)
                {
                    NorvaEngine.Debug.LogError(BadRangeMessage + item.id);
                    return;
                }
                item.category2First = int.Parse(pieces[1], System.Globalization.CultureInfo.InvariantCulture);
                item.category2Second = int.Parse(pieces[2], System.Globalization.CultureInfo.InvariantCulture);
                break;
            case 5: item.category2Value = CommonUtil.ParseInt(value); break;
            case 18: item.ratio = (float)(CommonUtil.ParseInt(value) / 10000.0); break;
        }
    }

    void ReadPlacedSpec(StdItem item, string value)
    {
        string[] pieces = value.Split('_');
        if (pieces.Length != 7)
            return;
        string[] extraIds = pieces[0].Split(',');
        item.category4Flag = CommonUtil.ParseInt(extraIds[0]) == 1;
        item.extras = new ItemExtraInfo[extraIds.Length - 1];
        for (int i = 1; i < extraIds.Length; i++)
            item.extras[i - 1] = GetItemExtra(CommonUtil.ParseInt(extraIds[i]));
        item.category4Switch = Flag(pieces[1]);
        item.category4Number = CommonUtil.ParseInt(pieces[2]);
        item.category4Byte = (byte)CommonUtil.ParseInt(pieces[3]);
        item.heightOffset = CommonUtil.ParseFloat(pieces[4]);
        item.offsetA = CommonUtil.ParseVector3(pieces[5]);
        item.offsetB = CommonUtil.ParseVector3(pieces[6]);
    }

    // "tab_sub,tab_sub,..." into the bag pages; pieces of another shape are skipped.
    static List<IntPair> ReadPairs(string value)
    {
        var pairs = new List<IntPair>();
        foreach (string piece in value.Split(','))
        {
            string[] pair = piece.Split('_');
            if (pair.Length == 2)
                pairs.Add(new IntPair(CommonUtil.ParseInt(pair[0]), CommonUtil.ParseInt(pair[1])));
        }
        return pairs;
    }

    public StdItem GetItemConfig(string id)
    {
        if (string.IsNullOrEmpty(id))
            return null;
        StdItem item;
        return ItemsById.TryGetValue(id, out item) ? item : null;
    }

    public bool HasItemConfig(string id) { return id != null && ItemsById.ContainsKey(id); }

    public ItemTextInfo GetItemText(string id)
    {
        ItemTextInfo text;
        return id != null && TextsById.TryGetValue(id, out text) ? text : null;
    }

    public ItemExtraInfo GetItemExtra(int id)
    {
        ItemExtraInfo extra;
        return ExtrasById.TryGetValue(id, out extra) ? extra : null;
    }

    // Tests put entries of their own.
    public void Put(StdItem item) { ItemsById[item.id] = item; }

    public void Clear()
    {
        ItemsById.Clear();
        TextsById.Clear();
        ExtrasById.Clear();
    }
}
