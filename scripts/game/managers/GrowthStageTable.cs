// The pet growth stages: one record per stage from the configuration XML, and
// the stage a level belongs to.
using System.Collections.Generic;
using System.Xml;

public class GrowthStageRecord
{
    public int stage;
    public int param1;
    public int param2;
    public int limit1;
    public int limit2;
    public int limit3;
    public int limit4;
}

public class GrowthStageTable
{
    const string LoadLine = "growth stages: loading";
    const string ReleaseLine = "growth stages: released";
    const string NoTextLine = "growth stages: no text, table cleared";
    const string MissingLine = "growth stages: no record of stage ";

    static GrowthStageTable instance;
    static readonly Dictionary<int, GrowthStageRecord> records = new Dictionary<int, GrowthStageRecord>();
    static Dictionary<string, int> fieldOfAttribute;

    public static GrowthStageTable Instance
    {
        get
        {
            if (instance == null)
                instance = new GrowthStageTable();
            return instance;
        }
    }

    // Attribute names by the position of the field they fill.
    static Dictionary<string, int> FieldOfAttribute()
    {
        if (fieldOfAttribute == null)
            fieldOfAttribute = new Dictionary<string, int> {
                { "stage", 0 }, { "param1", 1 }, { "param2", 2 }, { "limit1", 3 }, { "limit2", 4 }, { "limit3", 5 }, { "limit4", 6 },
            };
        return fieldOfAttribute;
    }

    // A null text only clears the table. Nodes other than elements (comments,
    // text) are passed over; a repeated stage raises as a map add does.
    public static void Load(string text)
    {
        records.Clear();
        if (text == null)
        {
            LogUtil.Log(NoTextLine);
            return;
        }
        LogUtil.Log(LoadLine);
        Dictionary<string, int> fields = FieldOfAttribute();
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(text))
        {
            if (node.NodeType != XmlNodeType.Element)
                continue;
            var record = new GrowthStageRecord();
            foreach (XmlAttribute attribute in node.Attributes)
            {
                int field;
                if (fields.TryGetValue(attribute.Name, out field))
                    Set(record, field, CommonUtil.ParseInt(attribute.Value));
            }
            records.Add(record.stage, record);
        }
    }

    static void Set(GrowthStageRecord record, int field, int value)
    {
        switch (field)
        {
            case 0: record.stage = value; break;
            case 1: record.param1 = value; break;
            case 2: record.param2 = value; break;
            case 3: record.limit1 = value; break;
            case 4: record.limit2 = value; break;
            case 5: record.limit3 = value; break;
            case 6: record.limit4 = value; break;
        }
    }

    public static void Release()
    {
        LogUtil.Log(ReleaseLine);
        Load(null);
        instance = null;
    }

    public bool Contains(int stage) { return records.ContainsKey(stage); }

    public GrowthStageRecord GetRecord(int stage)
    {
        GrowthStageRecord record;
        if (records.TryGetValue(stage, out record))
            return record;
        LogUtil.Log(MissingLine, stage);
        return null;
    }

    public static int StageForLevel(int level)
    {
        if (level < 11)
            return 1;
        if (level < 16)
            return 2;
        if (level < 21)
            return 3;
        if (level < 25)
            return 4;
        return 5;
    }

    public GrowthStageRecord GetRecordForLevel(int level) { return GetRecord(StageForLevel(level)); }
}
