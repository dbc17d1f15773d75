// The script-side handle of a render texture, the kind a camera draws into. The
// render-texture calls join it in a partial file of their own.
namespace NorvaEngine
{
    public partial class RenderTexture : Texture { }
}
