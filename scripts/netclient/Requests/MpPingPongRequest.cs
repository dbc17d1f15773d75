// The lag monitor's ping.
namespace Mpx.Requests
{
    public class MpPingPongRequest : MpRequestBase
    {
        public MpPingPongRequest() : base(MpRequestType.PingPong) { }
        public override void Validate(Core.MpClient client) { }
        public override void Execute(Core.MpClient client) { }
    }
}
