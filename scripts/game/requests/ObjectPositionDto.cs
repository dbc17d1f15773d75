// A request for the positions of a user's placed world objects; the reply to a
// single position fills the record's position.
public class ObjectPositionDto : BaseDto
{
    public int userId;
    public ObjectPositionRecord position;
}
