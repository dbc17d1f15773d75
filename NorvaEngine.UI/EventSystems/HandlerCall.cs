namespace NorvaEngine.EventSystems
{
    public delegate void HandlerCall<T>(T handler, BaseEventData eventData);
}
