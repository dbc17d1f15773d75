// Controller 1: server-extension answers become extension-response events.
using System.Collections;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Link;
using Mpx.Transport;

namespace Mpx.Controllers
{
    public class MpExtensionController : MpControllerBase
    {
        public const string CmdKey = MpProtocolTable.ControllerIdKey;
        public const string ParamsKey = MpProtocolTable.ParametersKey;
        public const string RoomKey = MpProtocolTable.ExtensionRoomKey;

        // Event parameter keys.
        public const string CmdParam = "cmd";
        public const string ParamsParam = "params";
        public const string SourceRoomParam = "sourceRoom";
        public const string PacketIdParam = "packetId";

        public MpExtensionController(MpConnectionClient connectionClient) : base(connectionClient) { }

        public override void HandleMessage(IMessage message)
        {
            if (mpClient != null && mpClient.Debug && log != null)
                log.Info(message.ToString());
            IMpDataObject content = message.Content;
            var parameters = new Hashtable();
            parameters[CmdParam] = content.GetUtfString(CmdKey);
            parameters[ParamsParam] = content.GetMpObject(ParamsKey);
            if (content.ContainsKey(RoomKey))
                parameters[SourceRoomParam] = content.GetInt(RoomKey);
            if (message.IsUDP)
                parameters[PacketIdParam] = message.PacketId;
            mpClient.DispatchEvent(new MpEvent(MpEvent.EXTENSION_RESPONSE, parameters));
        }
    }
}
