// A driver that places its children.
namespace NorvaEngine.UI
{
    public interface ILayoutContainer : ILayoutDriver
    {
    }
}
