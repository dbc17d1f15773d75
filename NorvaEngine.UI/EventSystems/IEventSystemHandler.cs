// The marker of every UI handler interface; handler lists are typed by it.
namespace NorvaEngine.EventSystems
{
    public interface IEventSystemHandler
    {
    }
}
