// Connection settings of the client, from a file or built in code.
using Mpx.Transport;

namespace Mpx.Core
{
    public class MpConfigData
    {
        public MpConfigData()
        {
            Host = MpConnectionClient.DefaultHost;
            UdpHost = MpConnectionClient.DefaultHost;
            Port = 9933;
            UdpPort = 9933;
            Debug = false;
            HttpPort = MpProtocolTable.DefaultTunnelPort;
            UseHttpTunnel = true;
            HttpPollRate = 750;
        }

        public string Host { get; set; }
        public string UdpHost { get; set; }
        public string Zone { get; set; }
        public int Port { get; set; }
        public int UdpPort { get; set; }
        public bool Debug { get; set; }
        public int HttpPort { get; set; }
        public bool UseHttpTunnel { get; set; }
        public int HttpPollRate { get; set; }
    }
}
