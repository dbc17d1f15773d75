// How a persistent listener's method is called; stored in scene data as an int.
namespace NorvaEngine.Events
{
    public enum PersistentCallMode
    {
        EventDefined = 0,
        Void = 1,
        Object = 2,
        Int = 3,
        Float = 4,
        String = 5,
        Bool = 6
    }
}
