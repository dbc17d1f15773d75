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
        public static readonly string KEY_CMD = MpProtocolTable.ControllerIdKey;
        public static readonly string KEY_PARAMS = MpProtocolTable.ParametersKey;
        public static readonly string KEY_ROOM = MpProtocolTable.ExtensionRoomKey;

        // Event parameter keys.
        public static readonly string CmdParam = "cmd";
        public static readonly string ParamsParam = "params";
        public static readonly string SourceRoomParam = "sourceRoom";
        public static readonly string PacketIdParam = "packetId";

        public MpExtensionController(MpConnectionClient connectionClient) : base(connectionClient) { }

        public override void HandleMessage(IMessage message)
        {
            if (mpClient != null && mpClient.Debug && log != null)
                log.Info(message.ToString());
            IMpDataObject content = message.Content;
            var parameters = new Hashtable();
            parameters[CmdParam] = content.GetUtfString(KEY_CMD);
            parameters[ParamsParam] = content.GetMpObject(KEY_PARAMS);
            if (content.ContainsKey(KEY_ROOM))
                parameters[SourceRoomParam] = content.GetInt(KEY_ROOM);
            if (message.IsUDP)
                parameters[PacketIdParam] = message.PacketId;
            mpClient.DispatchEvent(new MpEvent(MpEvent.EXTENSION_RESPONSE, parameters));
        }
    }
}
