// A request of the play activity's state module; its reply updates the state.
public class PlayStateDto : BaseDto
{
}
