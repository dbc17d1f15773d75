// A request of the stage activity's state module; its reply updates the state.
public class StageStateDto : BaseDto
{
}
