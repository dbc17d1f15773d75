// Fixed texts that other parts of the game read directly. The third is the
// session default, the first session text before the server names one.
public static class TextConstants
{
    public static readonly string[] EmptyTexts = new string[0];
    public static readonly string TextConstant1 = "none";
    public static readonly string TextConstant2 = "guest";
    public static readonly string TextConstant3 = "default";
    public static readonly string TextConstant4 = "local";
    public static readonly string TextConstant5 = "client";
    public static readonly string TextConstant6 = "native";
}
