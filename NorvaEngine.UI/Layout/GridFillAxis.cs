// Whether a grid fills a row or a column before the next.
namespace NorvaEngine.UI
{
    public enum GridFillAxis
    {
        RowsFirst = 0,
        ColumnsFirst = 1,
    }
}
