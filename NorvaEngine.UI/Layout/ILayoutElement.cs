// What a component reports to the layout system; a negative size states no value.
namespace NorvaEngine.UI
{
    public interface ILayoutElement
    {
        void ComputeHorizontalInput();
        void ComputeVerticalInput();
        float widthMin { get; }
        float widthPreferred { get; }
        float widthFlexible { get; }
        float heightMin { get; }
        float heightPreferred { get; }
        float heightFlexible { get; }
        int elementPriority { get; }
    }
}
