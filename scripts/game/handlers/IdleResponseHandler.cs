// A module whose replies need no reaction: neither success nor error does anything
// (not even the base's warning line); the record's callbacks still run.
public class IdleResponseHandler : ResponseHandlerBase
{
    public override void OnSuccess(BaseDto record) { }
    public override void OnError(BaseDto record) { }
}
