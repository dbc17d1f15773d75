// One piece of a typewriter's text that is still fading in: where it starts
// in the full text, the piece and its alpha.
public struct UITypewriterFade
{
    public int index;
    public string text;
    public float alpha;
}
