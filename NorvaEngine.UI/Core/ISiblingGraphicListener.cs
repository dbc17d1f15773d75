namespace NorvaEngine.UI
{
    public interface ISiblingGraphicListener
    {
        void OnSiblingGraphicChanged();
    }
}
