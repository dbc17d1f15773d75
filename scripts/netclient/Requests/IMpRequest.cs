// What the facade sees of a request: target, encryption, message, checks and filling.
using Mpx.Core;
using Mpx.Link;

namespace Mpx.Requests
{
    public interface IMpRequest
    {
        int GetTargetController();
        void SetTargetController(int target);
        bool GetIsEncrypted();
        void SetIsEncrypted(bool encrypted);
        IMessage GetMessage();
        void Validate(MpClient client);
        void Execute(MpClient client);
    }
}
