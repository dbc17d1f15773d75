// A message of the protocol: id, target controller and content.
using Mpx.Entities.Data;

namespace Mpx.Link
{
    public interface IMessage
    {
        int Id { get; set; }
        IMpDataObject Content { get; set; }
        int TargetController { get; set; }
        bool IsEncrypted { get; set; }
        bool IsUDP { get; set; }
        long PacketId { get; set; }
    }
}
