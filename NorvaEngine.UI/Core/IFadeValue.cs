namespace NorvaEngine.UI
{
    public interface IFadeValue
    {
        void ApplyAt(float percentage);
        bool useUnscaledTime { get; }
        float duration { get; }
        bool HasTarget();
    }
}
