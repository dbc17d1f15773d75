namespace NorvaEngine.UI
{
    public interface IMaskSource
    {
        bool IsMasking();
    }
}
