// Whom a moderator or administrator message goes to: 0 a user, 1 a room, 2 a group, 3 everybody.
using System;

namespace Mpx.Requests
{
    public class MpMessageRecipientMode
    {
        public const int TO_USER = 0;
        public const int TO_ROOM = 1;
        public const int TO_GROUP = 2;
        public const int TO_ZONE = 3;

        readonly int mode;
        readonly object target;

        public MpMessageRecipientMode(int mode, object target)
        {
            if ((uint)mode > TO_ZONE)
                throw new ArgumentException("Illegal recipient mode: " + mode);
            this.mode = mode;
            this.target = target;
        }

        public int Mode { get { return mode; } }
        public object Target { get { return target; } }
    }
}
