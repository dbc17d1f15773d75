// One user's record in its least form: the id, the name and the values the
// application core reads.
public class UserData : RecordBase
{
    public int userId;
    public string userName = "";
    public int level;
    public int kind;
    public string photoPath = "";
    public int photoVersion;

    public int Level { get { return level < 1 ? 1 : level; } }
    public bool IsFirstKind { get { return kind == 1; } }
}
