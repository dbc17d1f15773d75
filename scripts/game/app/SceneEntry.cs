// One scene of the game: the engine level that shows it and the two callbacks its
// driving component attaches.
using System;

public class SceneEntry
{
    string levelName;
    public Action onLeave;
    public Action onEnter;

    public SceneEntry(string levelName) { this.levelName = levelName; }

    public string LevelName { get { return levelName; } set { levelName = value; } }

    public void FireLeave()
    {
        if (onLeave != null)
            onLeave();
    }

    public void FireEnter()
    {
        if (onEnter != null)
            onEnter();
    }
}
