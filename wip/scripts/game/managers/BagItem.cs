// An owned item in its least form: its id, unique number, configuration kind and
// dates, and where it is placed.
using System;
using NorvaEngine;

public class BagItem
{
    public string id = "";
    public ulong uniqueNumber;
    public string name = "";
    public int kind;
    public DateTime date;
    public DateTime expiry;
    public Vector3 position;
    public Vector3 rotation;
    public int placementState;
    public int count;

    public bool IsExpired() { return expiry != default(DateTime) && expiry <= RecordBase.ServerTime; }
    public int GetKind() { return kind; }
}
