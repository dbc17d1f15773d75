// The room-variable name the server reserves.
using Mpx.Core;

namespace Mpx.Entities.Variables
{
    public static class MpReservedRoomVariables
    {
        public const string ReservedRoomVariableName = MpProtocolTable.ReservedRoomVariableName;
    }
}
