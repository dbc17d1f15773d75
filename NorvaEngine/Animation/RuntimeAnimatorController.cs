// What an animator plays: a controller asset, or an override of one.
namespace NorvaEngine
{
    public class RuntimeAnimatorController : Object
    {
    }
}
