// One progress goal of the definitions' XML: the event it counts, the count that
// completes it, and the group its id's first digit puts it in.
public class ProgressDefinition
{
    public const string EventKeyOfSecondPrefix = "item";
    public const string EventKeyOfThirdPrefix = "pet";
    const string DefaultGroupKey = "0";

    public string name = "";
    public string description = "";
    public string eventArgument = "";
    public string eventKey = "";
    public string groupKey = DefaultGroupKey;
    public int id;
    public int target;
    public int eventType;
    public int kind;

    public void SetId(int value)
    {
        id = value;
        groupKey = value.ToString().Substring(0, 1);
    }

    // Parts at ',' and pieces at '_'; the last part that matches a prefix wins.
    public void ParseCondition(string text)
    {
        if (text == null)
            return;
        foreach (string part in text.Split(','))
        {
            string[] pieces = part.Split('_');
            if (pieces.Length < 2)
                continue;
            if (pieces[0] == GameProtocolTable.A1)
            {
                eventKey = pieces[1];
                if (pieces.Length > 2)
                    eventArgument = pieces[2];
            }
            else if (pieces[0] == GameProtocolTable.A2)
            {
                eventKey = EventKeyOfSecondPrefix;
                eventArgument = pieces[1];
            }
            else if (pieces[0] == GameProtocolTable.A3)
            {
                eventKey = EventKeyOfThirdPrefix;
                eventArgument = pieces[1];
            }
        }
    }
}
