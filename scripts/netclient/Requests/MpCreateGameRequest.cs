// Creates a game room: the room settings first, then the match-making settings.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpCreateGameRequest : MpRequestBase
    {
        public const string KEY_IS_PUBLIC = MpProtocolTable.CreateGamePublicKey;
        public const string KEY_MIN_PLAYERS = MpProtocolTable.CreateGameMinPlayersKey;
        public const string KEY_INVITED_PLAYERS = MpProtocolTable.CreateGameInvitedPlayersKey;
        public const string KEY_SEARCHABLE_ROOMS = MpProtocolTable.CreateGameSearchableRoomsKey;
        public const string KEY_PLAYER_MATCH_EXP = MpProtocolTable.CreateGamePlayerExpressionKey;
        public const string KEY_SPECTATOR_MATCH_EXP = MpProtocolTable.CreateGameSpectatorExpressionKey;
        public const string KEY_INVITATION_EXPIRY = MpProtocolTable.CreateGameExpiryKey;
        public const string KEY_LEAVE_ROOM = MpProtocolTable.CreateGameLeaveLastKey;
        public const string KEY_NOTIFY_GAME_STARTED = MpProtocolTable.CreateGameNotifyKey;
        public const string KEY_INVITATION_PARAMS = MpProtocolTable.CreateGameInvitationParamsKey;

        readonly MpCreateRoomRequest createRoomRequest;
        readonly MpGameSettings gameSettings;

        public MpCreateGameRequest(MpGameSettings settings) : base(MpRequestType.CreateGame)
        {
            gameSettings = settings;
            createRoomRequest = new MpCreateRoomRequest(settings, false, null);
        }

        public override void Validate(MpClient client)
        {
            createRoomRequest.Validate(client);
            var errors = new List<string>();
            if (gameSettings.MaxUsers < gameSettings.MinPlayersToStartGame)
                errors.Add("maxUsers is less than minPlayersToStartGame");
            if (!MpInviteUsersRequest.ExpiryInRange(gameSettings.InvitationExpiryTime))
                errors.Add(MpInviteUsersRequest.ExpiryRangeText("Expiry time value is out of range ("));
            if (gameSettings.InvitedPlayers != null && gameSettings.InvitedPlayers.Count > MpInviteUsersRequest.MAX_INVITATIONS_FROM_CLIENT_SIDE)
                errors.Add("Cannot invite more than " + MpInviteUsersRequest.MAX_INVITATIONS_FROM_CLIENT_SIDE + " players from client side");
            Check("CreateGame request error", errors);
        }

        public override void Execute(MpClient client)
        {
            createRoomRequest.Execute(client);
            parameters = createRoomRequest.Parameters;
            parameters.PutBool(KEY_IS_PUBLIC, gameSettings.IsPublic);
            parameters.PutShort(KEY_MIN_PLAYERS, (short)gameSettings.MinPlayersToStartGame);
            parameters.PutShort(KEY_INVITATION_EXPIRY, (short)gameSettings.InvitationExpiryTime);
            parameters.PutBool(KEY_LEAVE_ROOM, gameSettings.LeaveLastJoinedRoom);
            parameters.PutBool(KEY_NOTIFY_GAME_STARTED, gameSettings.NotifyGameStarted);
            if (gameSettings.PlayerMatchExpression != null)
                parameters.PutMpArray(KEY_PLAYER_MATCH_EXP, gameSettings.PlayerMatchExpression.ToMpArray());
            if (gameSettings.SpectatorMatchExpression != null)
                parameters.PutMpArray(KEY_SPECTATOR_MATCH_EXP, gameSettings.SpectatorMatchExpression.ToMpArray());
            if (gameSettings.InvitedPlayers != null)
            {
                var ids = new List<int>();
                foreach (object player in gameSettings.InvitedPlayers)
                {
                    if (player is User)
                        ids.Add(((User)player).Id);
                    else if (player is MpBuddy)
                        ids.Add(((MpBuddy)player).Id);
                }
                parameters.PutIntArray(KEY_INVITED_PLAYERS, ids.ToArray());
            }
            if (gameSettings.SearchableRooms != null)
                parameters.PutUtfStringArray(KEY_SEARCHABLE_ROOMS, gameSettings.SearchableRooms.ToArray());
            if (gameSettings.InvitationParams != null)
                parameters.PutMpObject(KEY_INVITATION_PARAMS, gameSettings.InvitationParams);
        }
    }
}
