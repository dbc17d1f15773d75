// Tells the server not to keep the session for a reconnection.
namespace Mpx.Requests
{
    public class MpManualDisconnectionRequest : MpRequestBase
    {
        public MpManualDisconnectionRequest() : base(MpRequestType.ManualDisconnection) { }
        public override void Validate(Core.MpClient client) { }
        public override void Execute(Core.MpClient client) { }
    }
}
