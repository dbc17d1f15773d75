// A module answered through the record's callbacks only: the base's hooks.
public class CallbackOnlyResponseHandler : ResponseHandlerBase
{
}
