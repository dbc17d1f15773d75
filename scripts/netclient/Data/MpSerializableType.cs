// Marks an application class that may travel as a class object; such a class is
// also registered with MpSerializableTypes and has a parameterless constructor.
namespace Mpx.Entities.Data
{
    public interface MpSerializableType
    {
    }
}
