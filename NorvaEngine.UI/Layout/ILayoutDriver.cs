// A component that sets sizes or positions of rect transforms.
namespace NorvaEngine.UI
{
    public interface ILayoutDriver
    {
        void ApplyHorizontal();
        void ApplyVertical();
    }
}
