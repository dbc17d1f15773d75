// One message the pop-up manager shows: title, text, button captions and callbacks.
using System;

public class PopupEntry
{
    public string Title;
    public string Text;
    public string FirstCaption;
    public string SecondCaption;
    public Action FirstAction;
    public Action SecondAction;
}
