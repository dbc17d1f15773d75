// What every response handler offers its registry and the transports.
public interface IResponseHandler
{
    void HandleResponse(BaseDto record);
    void SetRegistry(ResponseHandlerRegistry registry);
    void SetListener(DtoCallback listener);
}
