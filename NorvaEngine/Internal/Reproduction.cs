// Reproduction capture exists only in internal development builds.
namespace NorvaEngineInternal
{
    public sealed class Reproduction
    {
        public static void CaptureScreenshot() { throw new NorvaEngine.NorvaException("This method only works with internal development builds."); }
    }
}
