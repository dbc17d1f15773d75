// Type codes of a server variable's value, one byte on the wire.
namespace Mpx.Entities.Variables
{
    public enum MpVariableType
    {
        Null = 0,
        Bool = 1,
        Int = 2,
        Double = 3,
        String = 4,
        Object = 5,
        Array = 6
    }
}
