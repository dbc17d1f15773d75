// States of the packet reader.
namespace Mpx.Transport
{
    public enum MpReadState
    {
        AwaitingNewPacket = 0,
        AwaitingDataSize = 1,
        AwaitingDataSizeFragment = 2,
        AwaitingData = 3,
        InvalidData = 4
    }
}
