// Comparison operators on numbers: equality and the four orderings (>, >=, <, <=).
namespace Mpx.Entities.Match
{
    public class MpNumberMatch : MpMatcher
    {
        const int TypeId = 1;

        public static readonly MpNumberMatch Equal = new MpNumberMatch(MpMatchSymbols.Equal);
        public static readonly MpNumberMatch NotEqual = new MpNumberMatch(MpMatchSymbols.NotEqual);
        public static readonly MpNumberMatch Operator3 = new MpNumberMatch(">");
        public static readonly MpNumberMatch Operator4 = new MpNumberMatch(">=");
        public static readonly MpNumberMatch Operator5 = new MpNumberMatch("<");
        public static readonly MpNumberMatch Operator6 = new MpNumberMatch("<=");

        readonly string symbol;

        MpNumberMatch(string symbol) { this.symbol = symbol; }

        public string Symbol { get { return symbol; } }
        public int Type { get { return TypeId; } }
    }
}
