// A gate that lets a raycast through an element at a screen point, or not.
namespace NorvaEngine
{
    public interface ICanvasRaycastFilter
    {
        bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera);
    }
}
