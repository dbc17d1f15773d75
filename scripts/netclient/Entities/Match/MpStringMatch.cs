// Comparison operators on texts: equality, contains, starts with, ends with.
namespace Mpx.Entities.Match
{
    public class MpStringMatch : MpMatcher
    {
        const int TypeId = 2;

        public static readonly MpStringMatch Equal = new MpStringMatch(MpMatchSymbols.Equal);
        public static readonly MpStringMatch NotEqual = new MpStringMatch(MpMatchSymbols.NotEqual);
        public static readonly MpStringMatch Operator3 = new MpStringMatch("contains");
        public static readonly MpStringMatch Operator4 = new MpStringMatch("startsWith");
        public static readonly MpStringMatch Operator5 = new MpStringMatch("endsWith");

        readonly string symbol;

        MpStringMatch(string symbol) { this.symbol = symbol; }

        public string Symbol { get { return symbol; } }
        public int Type { get { return TypeId; } }
    }
}
