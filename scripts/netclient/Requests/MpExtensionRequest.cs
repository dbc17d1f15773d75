// A call of a server-extension command: the one request for controller 1 and UDP.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpExtensionRequest : MpRequestBase
    {
        public const string CmdKey = MpProtocolTable.CommandKey;
        public const string ParamsKey = MpProtocolTable.ParamObjectKey;
        public const string RoomKey = MpProtocolTable.RoomKey;

        const string ValidationMessage = "ExtensionCall request error";

        string command;
        IMpDataObject extensionParameters;
        Room room;
        bool useUdp;

        public MpExtensionRequest(string command, IMpDataObject parameters, Room room, bool useUdp)
            : base(MpRequestType.CallExtension)
        {
            Init(command, parameters, room, useUdp);
        }

        public MpExtensionRequest(string command, IMpDataObject parameters, Room room) : this(command, parameters, room, false) { }
        public MpExtensionRequest(string command, IMpDataObject parameters) : this(command, parameters, null, false) { }

        void Init(string command, IMpDataObject parameters, Room room, bool useUdp)
        {
            targetController = MpProtocolTable.ExtensionControllerId;
            this.command = command;
            this.room = room;
            this.useUdp = useUdp;
            extensionParameters = parameters ?? MpDataObject.NewInstance();
        }

        public bool GetUseUdp() { return useUdp; }

        // Lets a caller clear the parameter object after construction.
        public IMpDataObject ExtensionParameters { get { return extensionParameters; } set { extensionParameters = value; } }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (IsEmpty(command))
                errors.Add("Missing extension command");
            if (extensionParameters == null)
                errors.Add("Missing extension parameters");
            Check(ValidationMessage, errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutUtfString(CmdKey, command);
            parameters.PutInt(RoomKey, room == null ? -1 : room.Id);
            parameters.PutMpObject(ParamsKey, extensionParameters);
        }
    }
}
