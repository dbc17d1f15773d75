// The world map window in its least form: where its map stands now, in map
// coordinates.
using NorvaEngine;

public static class WorldMapWindow
{
    public static Vector2 CurrentPosition;
}
