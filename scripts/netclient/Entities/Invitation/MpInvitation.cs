// An invitation from one user to another, with its reply time and parameters.
using Mpx.Entities.Data;

namespace Mpx.Entities.Invitation
{
    public class MpInvitation
    {
        public const int DefaultSecondsForAnswer = 15;

        int id;
        readonly User inviter;
        readonly User invitee;
        readonly int secondsForAnswer;
        readonly IMpDataObject parameters;

        public MpInvitation(User inviter, User invitee) : this(inviter, invitee, DefaultSecondsForAnswer, null) { }
        public MpInvitation(User inviter, User invitee, int secondsForAnswer) : this(inviter, invitee, secondsForAnswer, null) { }

        public MpInvitation(User inviter, User invitee, int secondsForAnswer, IMpDataObject parameters)
        {
            this.inviter = inviter;
            this.invitee = invitee;
            this.secondsForAnswer = secondsForAnswer;
            this.parameters = parameters;
        }

        public int Id { get { return id; } set { id = value; } }
        public User Inviter { get { return inviter; } }
        public User Invitee { get { return invitee; } }
        public int SecondsForAnswer { get { return secondsForAnswer; } }
        public IMpDataObject Params { get { return parameters; } }
    }
}
