// Where a text log's view starts: at its first line under a top-left pivot,
// or at its newest line under a bottom-left pivot.
public enum UITextLogStyle
{
    TopAligned = 0,
    BottomAligned = 1,
}
