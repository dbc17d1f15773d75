// Five small configuration tables keyed by an integer, and the helpers the
// windows use beside them: the rate and text pair, the next grade's item code
// (category 2, kind 18, the grade in bits 12-19 and the number in the low
// bits), the item-list selection and the log of a failed request.
using System.Collections.Generic;
using System.Globalization;
using System.Xml;

public class RateConfig
{
    public string name;
    public int id;
    public float rate;
}

public class TextConfig
{
    public string firstText;
    public string secondText;
    public int id;
}

public class IdListConfig
{
    public int[] values;
    public int id;
}

public class ValueMapConfig
{
    public string name;
    public Dictionary<string, int> values;
    public int id;
}

public class GradePriceConfig
{
    public int grade;
    public int currencyKind;
    public int price;
}

public class RateTextPair
{
    public RateConfig Rate;
    public TextConfig Text;
}

public class TableConfigManager
{
    const string IdAttr = "id";
    const string SecondAttr = "a2";
    const string ThirdAttr = "a3";
    const string LoadLine = "configuration table loading";
    const string FailedParamsLine = "failed request: ";
    const string FailedResultLine = "failed reply: ";
    const string TopGradeLine = "no grade above the top grade of item ";
    const int BaseCode = 0x21200000;
    const int TopGrade = 0xFF;

    static TableConfigManager instance;
    static readonly Dictionary<int, RateConfig> rates = new Dictionary<int, RateConfig>();
    static readonly Dictionary<int, TextConfig> texts = new Dictionary<int, TextConfig>();
    static readonly Dictionary<int, IdListConfig> idLists = new Dictionary<int, IdListConfig>();
    static readonly Dictionary<int, ValueMapConfig> valueMaps = new Dictionary<int, ValueMapConfig>();
    static readonly Dictionary<int, GradePriceConfig> gradePrices = new Dictionary<int, GradePriceConfig>();

    // The item-list window's selection, when one is open.
    public static System.Action<object> ListSelection;

    public static TableConfigManager Instance
    {
        get
        {
            if (instance == null)
                instance = new TableConfigManager();
            return instance;
        }
    }

    // Numbers are strict decimal text: a bad one stops the load, keeping the
    // records entered before it.
    static int Number(string text) { return int.Parse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture); }

    // A null text keeps the table; any other replaces it. Nodes that are no
    // element are passed over; a record without an id goes under 0.
    static void Load<T>(string xml, Dictionary<int, T> table, System.Func<T> make, System.Action<T, string, string> fill,
        System.Func<T, int> key)
    {
        if (xml == null)
            return;
        NorvaEngine.Debug.Log(LoadLine);
        table.Clear();
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(xml))
        {
            if (node.NodeType != XmlNodeType.Element)
                continue;
            T record = make();
            foreach (XmlAttribute attribute in node.Attributes)
                fill(record, attribute.Name, attribute.Value);
            table[key(record)] = record;
        }
    }

    public void LoadRateTable(string xml)
    {
        Load(xml, rates, () => new RateConfig(), (r, name, value) => {
            if (name == IdAttr)
                r.id = Number(value);
            else if (name == SecondAttr)
                r.name = value;
            else if (name == ThirdAttr)
                r.rate = Number(value) / 100f;
        }, r => r.id);
    }

    public void LoadTextTable(string xml)
    {
        Load(xml, texts, () => new TextConfig(), (r, name, value) => {
            if (name == IdAttr)
                r.id = Number(value);
            else if (name == SecondAttr)
                r.firstText = value;
            else if (name == ThirdAttr)
                r.secondText = value;
        }, r => r.id);
    }

    public void LoadIdListTable(string xml)
    {
        Load(xml, idLists, () => new IdListConfig(), (r, name, value) => {
            if (name == IdAttr)
                r.id = Number(value);
            else if (name == SecondAttr && !string.IsNullOrEmpty(value))
            {
                string[] pieces = value.Split(',');
                r.values = new int[pieces.Length];
                for (int i = 0; i < pieces.Length; i++)
                    r.values[i] = Number(pieces[i]);
            }
        }, r => r.id);
    }

    public void LoadValueMapTable(string xml)
    {
        Load(xml, valueMaps, () => new ValueMapConfig(), (r, name, value) => {
            if (name == IdAttr)
                r.id = Number(value);
            else if (name == SecondAttr)
                r.name = value;
            else if (name == ThirdAttr && !string.IsNullOrEmpty(value))
            {
                r.values = new Dictionary<string, int>();
                foreach (string piece in value.Split(','))
                {
                    string[] pair = piece.Split('_');
                    if (pair.Length < 2)
                        throw new System.FormatException("a value pair without its value: " + piece);
                    r.values[pair[0]] = Number(pair[1]);
                }
            }
        }, r => r.id);
    }

    public void LoadGradePriceTable(string xml)
    {
        Load(xml, gradePrices, () => new GradePriceConfig(), (r, name, value) => {
            if (name == IdAttr)
                r.grade = Number(value);
            else if (name == SecondAttr)
                r.currencyKind = Number(value);
            else if (name == ThirdAttr)
                r.price = Number(value);
        }, r => r.grade);
    }

    static T Find<T>(Dictionary<int, T> table, int id) where T : class
    {
        T record;
        return table.TryGetValue(id, out record) ? record : null;
    }

    public RateConfig GetRate(int id) { return Find(rates, id); }
    public TextConfig GetText(int id) { return Find(texts, id); }
    public IdListConfig GetIdList(int id) { return Find(idLists, id); }
    public ValueMapConfig GetValueMap(int id) { return Find(valueMaps, id); }
    public GradePriceConfig GetGradePrice(int grade) { return Find(gradePrices, grade); }

    public RateTextPair GetRateTextPair(int textId, int rateId) { return new RateTextPair { Rate = GetRate(rateId), Text = GetText(textId) }; }

    public static string MakeItemCode(int number, int grade) { return (BaseCode + grade * 4096 + number).ToString("x"); }

    // The same number one grade higher. The top grade has none: its sum would
    // spill into the kind and name another item.
    public static string NextGradeCode(int code)
    {
        int grade = (code & 0xFF000) >> 12;
        if (grade >= TopGrade)
        {
            LogUtil.LogWarning(TopGradeLine, code.ToString("x"));
            return null;
        }
        return MakeItemCode(code & 0xFF, grade + 1);
    }

    public void SelectListEntry(object entry)
    {
        if (ListSelection != null)
            ListSelection(entry);
    }

    public static void LogFailedRequest(ParamObject request)
    {
        if (request == null)
            return;
        NorvaEngine.Debug.LogError(FailedParamsLine + request.ParamsToJson());
        NorvaEngine.Debug.LogError(FailedResultLine + request.ResultToJson());
    }
}
