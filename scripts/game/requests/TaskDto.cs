// A task request: the server reports the tasks it saw finished as a text list of
// their ids in decimal.
public class TaskDto : BaseDto
{
    public string finishedIds;
}
