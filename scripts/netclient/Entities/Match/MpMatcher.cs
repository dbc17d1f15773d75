// A comparison operator of a match expression: its symbol and its family code.
namespace Mpx.Entities.Match
{
    public interface MpMatcher
    {
        string Symbol { get; }
        int Type { get; }
    }
}
