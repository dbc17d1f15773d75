// A configured scene item and how many of it the player has.
public class SceneItem
{
    public int id;
    public int order;
    public int count;
}
