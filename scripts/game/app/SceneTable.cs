// The game's scenes by id (1, 2 and 4 to 13) and the switch between them.
using System.Collections.Generic;
using NorvaEngine;

public class SceneTable
{
    public const string StartLevel = "Start";
    public const string StreetLevel = "Street";
    public const string HomeLevel = "Home";
    static readonly string[] FurtherLevels = { "Shop", "Race", "Bath", "BroadJump", "ShowTime", "MiniGames" };
    const string SwitchLine = "scene switch: loading ";
    const string FromLine = " level ";
    const string ToLine = " to ";

    readonly Dictionary<int, SceneEntry> entries = new Dictionary<int, SceneEntry>();

    public SceneTable()
    {
        entries[1] = new SceneEntry(StartLevel);
        foreach (int id in new[] { 2, 4, 5, 6 })
            entries[id] = new SceneEntry(StreetLevel);
        entries[7] = new SceneEntry(HomeLevel);
        for (int i = 0; i < FurtherLevels.Length; i++)
            entries[8 + i] = new SceneEntry(FurtherLevels[i]);
    }

    public SceneEntry GetEntry(int id)
    {
        SceneEntry entry;
        return entries.TryGetValue(id, out entry) ? entry : null;
    }

    // The enter callback runs at once, before the level has loaded.
    public void SwitchScene(int from, int to)
    {
        SceneEntry target = GetEntry(to);
        if (target == null)
            return;
        SceneEntry source = GetEntry(from);
        if (source != null)
            source.FireLeave();
        LogUtil.LogError(SwitchLine, Application.isLoadingLevel, FromLine, Application.loadedLevelName, ToLine, target.LevelName,
            FromLine, from, ToLine, to);
        UIHelper.LoadLevelAsync(target.LevelName);
        target.FireEnter();
    }
}
