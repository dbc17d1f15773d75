// The base of the controllers that receive decoded messages by controller id.
using Mpx.Exceptions;
using Mpx.Logging;
using Mpx.Core;
using Mpx.Transport;

namespace Mpx.Link
{
    public abstract class MpControllerBase : IController
    {
        protected MpClient mpClient;
        protected MpConnectionClient connectionClient;
        protected MpLogger log;
        protected int id = -1;

        protected MpControllerBase(MpConnectionClient connectionClient)
        {
            this.connectionClient = connectionClient;
            if (connectionClient != null)
            {
                log = connectionClient.Logger;
                mpClient = connectionClient.Client;
            }
        }

        public int Id
        {
            get { return id; }
            set
            {
                if (id != -1)
                    throw new MpError("Controller id is already set: " + id + ". It can be set only once");
                id = value;
            }
        }

        public abstract void HandleMessage(IMessage message);
    }
}
