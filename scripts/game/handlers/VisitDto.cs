// A request of the user module that visits a user: the user visited.
public class VisitDto : BaseDto
{
    public int targetUserId;
}
