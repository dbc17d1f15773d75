namespace NorvaEngine.UI
{
    public enum CanvasUpdatePhase
    {
        LayoutPre = 0,
        LayoutMain = 1,
        LayoutPost = 2,
        RenderPre = 3,
        RenderLate = 4,
    }
}
