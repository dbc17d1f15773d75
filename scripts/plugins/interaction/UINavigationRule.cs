// Which automatic moves a focus navigator makes: all, none sideways, none up
// or down, or only to its explicit neighbours.
public enum UINavigationRule
{
    None = 0,
    Vertical = 1,
    Horizontal = 2,
    Explicit = 3,
}
