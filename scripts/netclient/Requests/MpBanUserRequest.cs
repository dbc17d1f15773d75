// A moderator or administrator bans a user.
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpBanUserRequest : MpRequestBase
    {
        public const string UserIdKey = MpProtocolTable.UserKey;
        public const string MessageKey = MpProtocolTable.MessageKey;
        public const string DelayKey = MpProtocolTable.DelayKey;
        public const string BanModeKey = MpProtocolTable.BanModeKey;
        public const string BanDurationHoursKey = MpProtocolTable.BanDurationKey;

        readonly string message;
        readonly int userId;
        readonly int delaySeconds;
        readonly int banMode;
        readonly int durationHours;

        public MpBanUserRequest(int userId, string message, int banMode, int delaySeconds, int durationHours)
            : base(MpRequestType.BanUser)
        {
            this.userId = userId;
            this.message = message;
            this.banMode = banMode;
            this.delaySeconds = delaySeconds;
            this.durationHours = durationHours;
        }

        public MpBanUserRequest(int userId, string message, int banMode, int delaySeconds) : this(userId, message, banMode, delaySeconds, 0) { }
        public MpBanUserRequest(int userId, string message, int banMode) : this(userId, message, banMode, 5, 0) { }
        public MpBanUserRequest(int userId, string message) : this(userId, message, 1, 5, 0) { }
        public MpBanUserRequest(int userId) : this(userId, null, 1, 5, 0) { }

        public override void Validate(MpClient client)
        {
            if (client.MySelf == null || !MpKickUserRequest.IsModerator(client.MySelf))
                Fail("BanUser request error", MpModerationTexts.NotPrivileged);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutInt(UserIdKey, userId);
            parameters.PutInt(DelayKey, delaySeconds);
            parameters.PutInt(BanModeKey, banMode);
            parameters.PutInt(BanDurationHoursKey, durationHours);
            if (!IsEmpty(message))
                parameters.PutUtfString(MessageKey, message);
        }
    }
}
