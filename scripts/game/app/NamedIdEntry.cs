// A name, an id and a value from one XML element; entries are equal by id.
public class NamedIdEntry
{
    public string Name;
    public int Id;
    public int Value;

    public override bool Equals(object other)
    {
        var entry = other as NamedIdEntry;
        return entry != null && entry.Id == Id;
    }

    public override int GetHashCode() { return Id; }

    public override string ToString() { return "entry " + Id + " name " + Name + " value " + Value; }
}
