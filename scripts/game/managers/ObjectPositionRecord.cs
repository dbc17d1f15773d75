// One placed world object: its id and where it stands.
public class ObjectPositionRecord
{
    public int objectId;
    public float x;
    public float y;
    public float z;
}
