// Leaves the current zone.
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpLogoutRequest : MpRequestBase
    {
        public const string ZoneNameKey = MpProtocolTable.ZoneKey;

        public MpLogoutRequest() : base(MpRequestType.Logout) { }

        public override void Validate(MpClient client)
        {
            if (client.MySelf == null)
                Fail("LogoutRequest Error", "You are not logged in at the moment!");
        }
    }
}
