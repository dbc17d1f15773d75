// A request of the event activity's state module; its reply updates the state.
public class EventStateDto : BaseDto
{
}
