// How a match expression joins the previous one.
namespace Mpx.Entities.Match
{
    public class MpLogicOperator
    {
        public static readonly MpLogicOperator And = new MpLogicOperator("AND");
        public static readonly MpLogicOperator Or = new MpLogicOperator("OR");

        readonly string id;

        MpLogicOperator(string id) { this.id = id; }

        public string Id { get { return id; } }
    }
}
