namespace NorvaEngine.UI
{
    public interface ILayoutExcludable
    {
        bool excludeFromLayout { get; }
    }
}
