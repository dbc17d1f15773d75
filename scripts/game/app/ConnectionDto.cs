// The socket session's connection settings: host, zone, login name and port.
public class ConnectionDto : BaseDto
{
    public string Host;
    public string Zone;
    public string LoginName;
    public int Port;
    public object Settings;
    public bool UseTunnel;

    public ConnectionDto()
    {
        Host = GameProtocolTable.DefaultGameHost;
        Zone = GameProtocolTable.RoomGroup;
        LoginName = GameProtocolTable.ErrorStatus;
        Port = GameProtocolTable.DefaultGamePort;
    }
}
