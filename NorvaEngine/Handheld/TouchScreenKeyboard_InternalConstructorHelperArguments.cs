// The opening arguments of an on-screen keyboard as the native side reads them.
namespace NorvaEngine
{
    public struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }
}
