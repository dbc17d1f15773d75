// Buddy-variable names the server reserves for online state, state and nickname.
using Mpx.Core;

namespace Mpx.Entities.Variables
{
    public static class MpReservedBuddyVariables
    {
        public const string OnlineVariableName = MpProtocolTable.BuddyOnlineVariableName;
        public const string StateVariableName = MpProtocolTable.BuddyStateVariableName;
        public const string NicknameVariableName = MpProtocolTable.BuddyNicknameVariableName;
    }
}
