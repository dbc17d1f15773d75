// A response handler of the system controller.
using Mpx.Link;

namespace Mpx.Controllers
{
    public delegate void RequestDelegate(IMessage message);
}
