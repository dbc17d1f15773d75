// A token of the markup: a tag or one word of text.
namespace RichMarkup
{
    public class MarkupToken : PoolableObject
    {
        public override void OnAcquire() {}
        public override void OnRelease() {}
    }
}
