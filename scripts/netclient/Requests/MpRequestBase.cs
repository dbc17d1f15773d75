// The base of every request: its id, target controller and parameter object,
// which Execute fills and which becomes the message content.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Link;

namespace Mpx.Requests
{
    public class MpRequestBase : IMpRequest
    {
        public const string ErrorCodeKey = MpProtocolTable.ErrorCodeKey;
        public const string ErrorParamsKey = MpProtocolTable.ErrorParamsKey;
        // Stands for a missing password or properties file.
        public const string DefaultLiteral = "";

        protected MpDataObject parameters;
        protected int requestId;
        protected int targetController;
        protected bool isEncrypted;

        public MpRequestBase(int requestId)
        {
            parameters = MpDataObject.NewInstance();
            targetController = 0;
            isEncrypted = false;
            this.requestId = requestId;
        }

        public MpRequestBase(MpRequestType type) : this((int)type) { }

        public int Id { get { return requestId; } set { requestId = value; } }
        public int Type { get { return requestId; } set { requestId = value; } }

        public int GetTargetController() { return targetController; }
        public void SetTargetController(int target) { targetController = target; }
        public bool GetIsEncrypted() { return isEncrypted; }
        public void SetIsEncrypted(bool encrypted) { isEncrypted = encrypted; }

        public IMessage GetMessage()
        {
            var message = new MpMessage();
            message.Id = requestId;
            message.IsEncrypted = isEncrypted;
            message.TargetController = targetController;
            message.Content = parameters;
            if (GetType() == typeof(MpExtensionRequest))
                message.IsUDP = ((MpExtensionRequest)this).GetUseUdp();
            return message;
        }

        public virtual void Validate(MpClient client) { }
        public virtual void Execute(MpClient client) { }

        // Raises the collected errors, if any, under the request's message.
        protected static void Check(string validationMessage, List<string> errors)
        {
            if (errors.Count > 0)
                throw new MpValidationError(validationMessage, errors);
        }

        protected static void Fail(string validationMessage, string error)
        {
            throw new MpValidationError(validationMessage, new List<string> { error });
        }

        protected static bool IsEmpty(string text) { return string.IsNullOrEmpty(text); }

        public override string ToString()
        {
            return "[" + GetType().Name + ", id: " + requestId + "]";
        }
    }
}
