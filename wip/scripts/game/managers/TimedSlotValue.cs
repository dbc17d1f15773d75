// One timed slot of a user: what occupies it and when that runs out; a value that
// has run out reads as the slot's default.
using System.Collections;

public class TimedSlotValue
{
    public string value;
    public string expiry;

    public TimedSlotValue()
    {
        value = "";
        expiry = "";
    }

    public string Value { get { return value; } set { this.value = value; } }
    public string Expiry { set { expiry = value; } }

    // The expiry is compared with the device clock.
    public void Parse(Hashtable serverObject, string defaultValue)
    {
        if (serverObject == null)
        {
            value = defaultValue;
            return;
        }
        value = CommonUtil.GetValue(serverObject, GameProtocolTable.SlotValueKey, "");
        expiry = CommonUtil.GetValue(serverObject, GameProtocolTable.DetailDateKey, "");
        if (value.Length > 0)
        {
            double seconds = (CommonUtil.LocalClock() - CommonUtil.ParseDateTime(expiry)).TotalSeconds;
            if (seconds <= 0 || double.IsNaN(seconds))
                return;
        }
        value = defaultValue;
    }

    public Hashtable ToTable()
    {
        return new Hashtable { { GameProtocolTable.SlotValueKey, value }, { GameProtocolTable.DetailDateKey, expiry } };
    }
}
