// What the socket-event handler reports with event 15: connected, connection
// failed, logged in, login refused, room joined, room or session ended.
public enum SocketState
{
    Connected = 0,
    ConnectFailed = 1,
    LoggedIn = 2,
    LoginRefused = 3,
    RoomJoined = 4,
    RoomLeft = 5,
}
