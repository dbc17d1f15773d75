namespace NorvaEngine.EventSystems
{
    public interface IMoveHandler : IEventSystemHandler
    {
        void OnMove(MoveEventData eventData);
    }
}
