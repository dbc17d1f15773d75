// The kinds of rule a RuleNameAttribute can name.
namespace NorvaEngine
{
    public enum RuleKind
    {
        None = 0,
        Required = 1,
        Optional = 2
    }
}
