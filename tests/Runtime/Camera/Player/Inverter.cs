// An image filter: the camera's image drawn through a material that inverts it.
using NorvaEngine;

public class Inverter : MonoBehaviour
{
    public Material invert;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination, invert);
    }
}
