// An item in its least form: its id, its configuration name, its kind and when it
// runs out, what the user record's timed slots and the requests read of it.
using System;

public partial class StdItem
{
    public string id = "";
    public string name = "";
    public int kind;
    public DateTime expiry;

    public int GetKind() { return kind; }
    public string GetName() { return name; }

    // An item without an expiry never runs out; the shared clock decides.
    public bool IsExpired() { return expiry != default(DateTime) && expiry <= RecordBase.ServerTime; }
}
