// A request of the configuration table data; its reply loads one table.
public class TableDataDto : BaseDto
{
}
