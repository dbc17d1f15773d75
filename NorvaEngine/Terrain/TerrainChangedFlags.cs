// What changed in a terrain's data, as "OnTerrainChanged" tells its terrains.
namespace NorvaEngine
{
    public enum TerrainChangedFlags
    {
        // Heights changed.
        Heightmap = 1,
        // Trees were added, removed or replaced.
        TreeInstances = 2,
        // Heights changed with the level-of-detail update postponed.
        DelayedHeightmapUpdate = 4,
        // Every renderer piece is dropped at once.
        FlushEverythingImmediately = 8,
        // The dirty detail patches are rebuilt at once.
        RemoveDirtyDetailsImmediately = 16,
        // The terrain data is about to be destroyed.
        WillBeDestroyed = 256,
    }
}
