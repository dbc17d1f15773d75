// A controller handles the decoded messages sent to its id.
namespace Mpx.Link
{
    public interface IController
    {
        int Id { get; set; }
        void HandleMessage(IMessage message);
    }
}
