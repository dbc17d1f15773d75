// Comparison operators on booleans.
namespace Mpx.Entities.Match
{
    public class MpBoolMatch : MpMatcher
    {
        const int TypeId = 0;

        public static readonly MpBoolMatch Equal = new MpBoolMatch(MpMatchSymbols.Equal);
        public static readonly MpBoolMatch NotEqual = new MpBoolMatch(MpMatchSymbols.NotEqual);

        readonly string symbol;

        MpBoolMatch(string symbol) { this.symbol = symbol; }

        public string Symbol { get { return symbol; } }
        public int Type { get { return TypeId; } }
    }
}
