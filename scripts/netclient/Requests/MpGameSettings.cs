// The description of a game room to create, with its match-making settings.
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Entities.Match;

namespace Mpx.Requests
{
    public class MpGameSettings : MpRoomSettings
    {
        public MpGameSettings(string name) : base(name)
        {
            IsPublic = true;
            MinPlayersToStartGame = 2;
            InvitedPlayers = new List<object>();
            SearchableRooms = new List<string>();
            InvitationExpiryTime = 15;
            LeaveLastJoinedRoom = true;
            NotifyGameStarted = false;
        }

        public bool IsPublic { get; set; }
        public int MinPlayersToStartGame { get; set; }
        public List<object> InvitedPlayers { get; set; }
        public List<string> SearchableRooms { get; set; }
        public int InvitationExpiryTime { get; set; }
        public bool LeaveLastJoinedRoom { get; set; }
        public bool NotifyGameStarted { get; set; }
        public MpMatchExpression PlayerMatchExpression { get; set; }
        public MpMatchExpression SpectatorMatchExpression { get; set; }
        public IMpDataObject InvitationParams { get; set; }
    }
}
