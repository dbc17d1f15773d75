// A protocol message; its text form masks session tokens and login data.
using Mpx.Entities.Data;
using Mpx.Logging;

namespace Mpx.Link
{
    public class MpMessage : IMessage
    {
        IMpDataObject content;
        int id;
        int targetController;
        bool isEncrypted;
        bool isUDP;
        long packetId;

        public int Id { get { return id; } set { id = value; } }
        public IMpDataObject Content { get { return content; } set { content = value; } }
        public int TargetController { get { return targetController; } set { targetController = value; } }
        public bool IsEncrypted { get { return isEncrypted; } set { isEncrypted = value; } }
        public bool IsUDP { get { return isUDP; } set { isUDP = value; } }
        public long PacketId { get { return packetId; } set { packetId = value; } }

        public override string ToString()
        {
            return "{ Message id: " + id + " }\n{ Dump: }\n"
                + (content == null ? "" : MpLogMask.Masked(content).GetDump());
        }
    }
}
