// The kinds of light: a cone, parallel rays from far away, all directions from a point, or an area (baked only).
namespace NorvaEngine
{
    public enum LightType
    {
        Spot = 0,
        Directional = 1,
        Point = 2,
        Area = 3,
    }
}
