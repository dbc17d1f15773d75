// A moderator or administrator removes a user from the zone.
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpKickUserRequest : MpRequestBase
    {
        public const string UserIdKey = MpProtocolTable.UserKey;
        public const string MessageKey = MpProtocolTable.MessageKey;
        public const string DelayKey = MpProtocolTable.DelayKey;

        string message;
        int userId;
        int delaySeconds;

        public MpKickUserRequest(int userId, string message, int delaySeconds) : base(MpRequestType.KickUser)
        {
            Init(userId, message, delaySeconds);
        }

        public MpKickUserRequest(int userId, string message) : this(userId, message, 5) { }
        public MpKickUserRequest(int userId) : this(userId, null, 5) { }

        void Init(int userId, string message, int delaySeconds)
        {
            this.userId = userId;
            this.message = message;
            this.delaySeconds = delaySeconds < 0 ? 0 : delaySeconds;
        }

        internal static bool IsModerator(User user) { return user.IsPrivilege2() || user.IsPrivilege3(); }

        public override void Validate(MpClient client)
        {
            if (client.MySelf == null || !IsModerator(client.MySelf))
                Fail("KickUser request error", MpModerationTexts.NotPrivileged);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutInt(UserIdKey, userId);
            parameters.PutInt(DelayKey, delaySeconds);
            if (!IsEmpty(message))
                parameters.PutUtfString(MessageKey, message);
        }
    }
}
