// What a slider remembers between events while its thumb is dragged.
namespace NorvaEngine
{
    class SliderDragState
    {
        // Pointer coordinate along the axis when the drag began, relative to the rectangle.
        public float startOffset;
        public float startValue;
        public bool dragging;

        public SliderDragState() { }
    }
}
