// The two reward tiers: their entry texts from one XML table, and whether each
// tier was taken (claimed here, or known from the own user's record).
using System.Collections;
using System.Collections.Generic;
using System.Xml;

public class TierRewardEntry
{
    public string Text = "";
    public int Id;
    public int Tier;
}

public class TierRewardManager
{
    const string TierAttribute = "tier";
    const string IdAttribute = "id";
    const string TextAttribute = "text";
    // Table texts write a line break as this sequence.
    const string LineBreakEscape = "\\n";
    const string LineBreak = "\n";

    static TierRewardManager instance;

    public readonly Dictionary<int, TierRewardEntry> TierOneEntries = new Dictionary<int, TierRewardEntry>();
    public readonly Dictionary<int, TierRewardEntry> TierTwoEntries = new Dictionary<int, TierRewardEntry>();
    public readonly ArrayList TierOneList = new ArrayList();
    public readonly ArrayList TierTwoList = new ArrayList();
    public bool TierOneTaken;
    public bool TierTwoTaken;

    public static TierRewardManager Instance
    {
        get
        {
            if (instance == null)
                instance = new TierRewardManager();
            return instance;
        }
    }

    static UserData Self { get { return UserDataManager.Instance.GetSelfUser(); } }

    public bool IsTierOneTaken()
    {
        if (TierOneTaken)
            return true;
        UserData self = Self;
        return self != null && self.detailValue5 == 1;
    }

    public bool IsTierTwoTaken()
    {
        if (TierTwoTaken)
            return true;
        UserData self = Self;
        return self != null && self.detailValue6 == 1;
    }

    // The claim's reply: its items join the own bag.
    public void ParseRewardItems(ParamObject p)
    {
        if (p != null)
            BagManager.Instance.ParseItemList(p.GetResult<ArrayList>(GameProtocolTable.ItemListKey), UserDataManager.Instance.SelfUserIdText);
    }

    public void LoadTable(object table) { LoadTableText(table as string); }

    // Rows merge into what is loaded; a later row of an id replaces the earlier.
    public void LoadTableText(string xml)
    {
        if (xml == null)
            return;
        foreach (XmlNode row in XmlUtil.LoadXmlNodes(xml))
        {
            if (row.NodeType != XmlNodeType.Element)
                continue;
            var entry = new TierRewardEntry();
            foreach (XmlAttribute attribute in row.Attributes)
            {
                switch (attribute.Name)
                {
                    case TierAttribute: entry.Tier = CommonUtil.ParseInt(attribute.Value); break;
                    case IdAttribute: entry.Id = CommonUtil.ParseInt(attribute.Value); break;
                    case TextAttribute: entry.Text = attribute.Value.Replace(LineBreakEscape, LineBreak); break;
                }
            }
            (entry.Tier == 1 ? TierOneEntries : TierTwoEntries)[entry.Id] = entry;
        }
    }
}
