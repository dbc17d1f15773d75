// A layout element stating a preferred width at a priority, and nothing else.
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public class TestLayoutElement : MonoBehaviour, ILayoutElement
    {
        public float width = -1f;
        public int priority;

        public void ComputeHorizontalInput() {}
        public void ComputeVerticalInput() {}
        public float widthMin { get { return -1f; } }
        public float widthPreferred { get { return width; } }
        public float widthFlexible { get { return -1f; } }
        public float heightMin { get { return -1f; } }
        public float heightPreferred { get { return -1f; } }
        public float heightFlexible { get { return -1f; } }
        public int elementPriority { get { return priority; } }
    }
}
