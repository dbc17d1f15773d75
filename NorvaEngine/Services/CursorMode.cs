// How a cursor image is drawn; this player records the cursor and draws none.
namespace NorvaEngine
{
    public enum CursorMode
    {
        Auto = 0,
        ForceSoftware = 1
    }
}
