// How a finished download becomes an object: nothing, text, a texture, an asset
// bundle's main game object or an audio clip.
public enum ResourceKind
{
    None = 0,
    Text = 1,
    Texture = 2,
    Bundle = 3,
    Audio = 4,
}
