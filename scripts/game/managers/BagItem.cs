// An owned item in its least form: the item with its unique number, its owner,
// its date, count and where it is placed.
using NorvaEngine;

public class BagItem : StdItem
{
    public ulong uniqueNumber;
    public string ownerIdText = "";
    public System.DateTime date;
    public Vector3 position;
    public Vector3 rotation;
    public int placementState;
    public int count;
}
