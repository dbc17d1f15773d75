// How a wind zone blows.
namespace NorvaEngine
{
    public enum WindZoneMode
    {
        // Along the zone's forward direction everywhere.
        Directional = 0,
        // Away from the zone's position, fading to nothing at the radius.
        Spherical = 1,
    }
}
