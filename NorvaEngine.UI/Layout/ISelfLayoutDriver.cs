// A driver that changes its own rect; it runs before the containers of the same rect.
namespace NorvaEngine.UI
{
    public interface ISelfLayoutDriver : ILayoutDriver
    {
    }
}
