// What an animator plays; clips are motions.
namespace NorvaEngine
{
    public class Motion : Object
    {
    }
}
