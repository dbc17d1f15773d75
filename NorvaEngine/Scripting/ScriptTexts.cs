// Texts that the engine's script side chooses itself and that scripts and tests
// must match: the mouse messages game scripts implement and the messages of the
// event system's argument errors and of unsupported calls.
namespace NorvaEngine
{
    public static class ScriptTexts
    {
        // The mouse dispatcher's messages, by role.
        public const string MouseDown = "OnMouseDown";
        public const string MouseDrag = "OnMouseDrag";
        public const string MouseUpAsButton = "OnMouseUpAsButton";
        public const string MouseUp = "OnMouseUp";
        public const string MouseExit = "OnMouseExit";
        public const string MouseEnter = "OnMouseEnter";
        public const string MouseOver = "OnMouseOver";

        // An invokable call given the wrong number of arguments (every arity).
        public const string InvokeArgumentCount = "Passed argument 'args' is invalid size. Expected size is the call's argument count";
        // An invokable call given an argument of the wrong type: {0} the argument's type, {1} the parameter's.
        public const string InvokeArgumentType = "Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}";
        // Between an event's object text and its type's full name.
        public const string EventTextSeparator = " ";

        // A social request that needs a signed-in player, made without one.
        public const string LocalUserNotAuthenticated = "The local user is not authenticated";

        // A download's text or headers read before it finished.
        public const string DownloadTextNotReady = "WWW is not ready downloading yet";
        public const string DownloadHeadersNotReady = "WWW is not finished downloading yet";
        // Response headers: the parser given no text, the status line and its key, the content type and its charset.
        public const string ResponseHeadersMissing = "headers";
        public const string StatusLinePrefix = "HTTP/";
        public const string StatusKey = "STATUS";
        public const string ContentTypeKey = "CONTENT-TYPE";
        public const string CharsetParameter = "charset";
        // A response's charset that the class library cannot decode: {0} the charset name.
        public const string UnsupportedCharset = "Unsupported encoding: '{0}'";

        // A NetworkPlayer made from an address and a port.
        public const string NetworkPlayerFromAddress = "Not yet supported: a NetworkPlayer can not be made from an address and a port";
    }
}
