// The texts a window shows for a small state number: 1 and 2 have a label and a
// short name, every other value shows nothing.
public class StateTextHelper
{
    public const string LabelSeparator = " ";

    static StateTextHelper instance;

    public static StateTextHelper Instance
    {
        get
        {
            if (instance == null)
                instance = new StateTextHelper();
            return instance;
        }
    }

    public string GetStateLabel(int state)
    {
        if (state == 1)
            return CommonUtil.Concat(LocalLang.StreetUI.Text0334, LabelSeparator, LocalLang.Street.Text0341);
        if (state == 2)
            return CommonUtil.Concat(LocalLang.StreetUI.Text0336, LabelSeparator, LocalLang.Street.Text0341);
        return "";
    }

    public string GetStateName(int state)
    {
        if (state == 1)
            return LocalLang.StreetUI.Text0333;
        if (state == 2)
            return LocalLang.StreetUI.Text0335;
        return "";
    }
}
