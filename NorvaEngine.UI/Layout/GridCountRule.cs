// What fixes the number of a grid's columns or rows.
namespace NorvaEngine.UI
{
    public enum GridCountRule
    {
        Free = 0,
        FixedColumns = 1,
        FixedRows = 2,
    }
}
