// A group of like items in the bag in its least form: its name and how many of it
// stand on the scene.
public class BagItemGroup
{
    public string name = "";
    public int count;
}
