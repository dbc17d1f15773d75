// The equality symbols that every matcher family shares.
namespace Mpx.Entities.Match
{
    static class MpMatchSymbols
    {
        public const string Equal = "==";
        public const string NotEqual = "!=";
    }
}
