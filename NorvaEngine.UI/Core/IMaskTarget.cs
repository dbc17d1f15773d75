namespace NorvaEngine.UI
{
    public interface IMaskTarget
    {
        void OnParentMaskChanged();
    }
}
