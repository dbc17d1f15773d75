// Sets room variables in a room the client's user is in.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;

namespace Mpx.Requests
{
    public class MpSetRoomVariablesRequest : MpRequestBase
    {
        public const string VarRoomKey = MpProtocolTable.RoomKey;
        public const string VarListKey = MpProtocolTable.VariableListKey;

        List<MpRoomVariable> roomVariables;
        Room room;

        public MpSetRoomVariablesRequest(List<MpRoomVariable> roomVariables, Room room) : base(MpRequestType.SetRoomVariables)
        {
            Init(roomVariables, room);
        }

        public MpSetRoomVariablesRequest(List<MpRoomVariable> roomVariables) : this(roomVariables, null) { }

        public void Init(List<MpRoomVariable> roomVariables, Room room)
        {
            this.roomVariables = roomVariables;
            this.room = room;
        }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (room != null)
            {
                if (client.MySelf == null || !room.ContainsUser(client.MySelf))
                    errors.Add("You are not joined in the target room");
            }
            else if (client.LastJoinedRoom == null)
                errors.Add("You are not joined in any rooms");
            if (roomVariables == null || roomVariables.Count == 0)
                errors.Add(MpRoomAdminTexts.NoVariables);
            Check("SetRoomVariables request error", errors);
        }

        public override void Execute(MpClient client)
        {
            var vars = MpDataArray.NewInstance();
            foreach (MpRoomVariable variable in roomVariables)
                vars.AddMpArray(variable.ToMpArray());
            parameters.PutMpArray(VarListKey, vars);
            parameters.PutInt(VarRoomKey, (room ?? client.LastJoinedRoom).Id);
        }
    }
}
