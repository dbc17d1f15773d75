// Creates a game room: the room settings first, then the match-making settings.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpCreateGameRequest : MpRequestBase
    {
        public const string IsPublicKey = MpProtocolTable.CreateGamePublicKey;
        public const string MinPlayersKey = MpProtocolTable.CreateGameMinPlayersKey;
        public const string InvitedPlayersKey = MpProtocolTable.CreateGameInvitedPlayersKey;
        public const string SearchableRoomsKey = MpProtocolTable.CreateGameSearchableRoomsKey;
        public const string PlayerMatchExpKey = MpProtocolTable.CreateGamePlayerExpressionKey;
        public const string SpectatorMatchExpKey = MpProtocolTable.CreateGameSpectatorExpressionKey;
        public const string InvitationExpiryKey = MpProtocolTable.CreateGameExpiryKey;
        public const string LeaveRoomKey = MpProtocolTable.CreateGameLeaveLastKey;
        public const string NotifyGameStartedKey = MpProtocolTable.CreateGameNotifyKey;
        public const string InvitationParamsKey = MpProtocolTable.CreateGameInvitationParamsKey;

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
            parameters.PutBool(IsPublicKey, gameSettings.IsPublic);
            parameters.PutShort(MinPlayersKey, (short)gameSettings.MinPlayersToStartGame);
            parameters.PutShort(InvitationExpiryKey, (short)gameSettings.InvitationExpiryTime);
            parameters.PutBool(LeaveRoomKey, gameSettings.LeaveLastJoinedRoom);
            parameters.PutBool(NotifyGameStartedKey, gameSettings.NotifyGameStarted);
            if (gameSettings.PlayerMatchExpression != null)
                parameters.PutMpArray(PlayerMatchExpKey, gameSettings.PlayerMatchExpression.ToMpArray());
            if (gameSettings.SpectatorMatchExpression != null)
                parameters.PutMpArray(SpectatorMatchExpKey, gameSettings.SpectatorMatchExpression.ToMpArray());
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
                parameters.PutIntArray(InvitedPlayersKey, ids.ToArray());
            }
            if (gameSettings.SearchableRooms != null)
                parameters.PutUtfStringArray(SearchableRoomsKey, gameSettings.SearchableRooms.ToArray());
            if (gameSettings.InvitationParams != null)
                parameters.PutMpObject(InvitationParamsKey, gameSettings.InvitationParams);
        }
    }
}
