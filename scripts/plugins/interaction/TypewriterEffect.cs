// Reveals a label's text a character at a time on the kit's unscaled clock,
// with longer pauses after sentence ends and line breaks, optional fading of
// each new piece, and callbacks once the whole text shows. Markup is never
// revealed half-way: a colour code appears with the character after it.
using System;
using System.Collections.Generic;
using System.Text;
using NorvaEngine;

public class TypewriterEffect : MonoBehaviour
{
    public static TypewriterEffect current;

    // Hides the rest of the text while keeping its layout.
    const string HiddenRest = "[00]";

    // Kept up to date while the text grows.
    public UIScrollArea scrollView;
    public List<UIEventHook> onFinished = new List<UIEventHook>();
    [NonSerialized] UITextWidget label;
    [NonSerialized] string fullText = "";
    [NonSerialized] readonly GrowList<UITypewriterFade> fades = new GrowList<UITypewriterFade>();
    public int charsPerSecond = 20;
    public float fadeInTime;
    public float delayOnPeriod;
    public float delayOnNewLine;
    public bool keepFullDimensions;
    [NonSerialized] int offset;
    [NonSerialized] float nextChar;
    [NonSerialized] bool reset = true;
    [NonSerialized] bool typing;
    readonly StringBuilder builder = new StringBuilder();

    public bool IsTyping() { return typing; }

    public void Restart()
    {
        Complete();
        reset = true;
        typing = true;
        nextChar = 0f;
    }

    public void Complete()
    {
        if (!typing)
            return;
        typing = false;
        if (!reset)
        {
            offset = fullText.Length;
            fades.Empty();
            label.SetText(fullText);
        }
        if (keepFullDimensions)
            FollowText();
        RunFinished();
    }

    void OnEnable()
    {
        reset = true;
        typing = true;
    }

    void RunFinished() { UIAnnouncement.Run(ref current, this, onFinished); }

    void FollowText()
    {
        if (scrollView != null)
            scrollView.ApplyBarValues();
    }

    string Prefix()
    {
        if (!keepFullDimensions)
            return fullText.Substring(0, offset);
        return fullText.Substring(0, offset) + HiddenRest + fullText.Substring(offset);
    }

    void Update()
    {
        if (!typing)
            return;
        if (reset)
        {
            offset = 0;
            reset = false;
            label = GetComponent<UITextWidget>();
            fullText = label != null ? label.GetProcessedText() : "";
            if (fullText == null)
                fullText = "";
            fades.Empty();
            if (keepFullDimensions)
                FollowText();
        }
        if (label == null)
        {
            typing = false;
            return;
        }
        float now = UIClock.Time();
        while (offset < fullText.Length && nextChar <= now)
        {
            int start = offset;
            charsPerSecond = Mathf.Max(1, charsPerSecond);
            while (UITextLayout.SkipTag(fullText, ref offset))
            {
            }
            ++offset;
            float delay = 1f / charsPerSecond;
            char c = start < fullText.Length ? fullText[start] : '\n';
            if (c == '\n')
                delay += delayOnNewLine;
            else if ((c == '.' || c == '!' || c == '?') && (start + 1 >= fullText.Length || fullText[start + 1] <= ' '))
                delay += delayOnPeriod;
            nextChar = nextChar == 0f ? now + delay : nextChar + delay;
            if (offset > fullText.Length)
                offset = fullText.Length;
            if (fadeInTime != 0f)
            {
                UITypewriterFade fade = new UITypewriterFade();
                fade.index = start;
                fade.text = fullText.Substring(start, offset - start);
                fade.alpha = 0f;
                fades.Append(fade);
            }
            else
            {
                label.SetText(Prefix());
                if (!keepFullDimensions)
                    FollowText();
            }
        }
        if (fades.count > 0)
        {
            for (int i = 0; i < fades.count;)
            {
                UITypewriterFade fade = fades[i];
                fade.alpha += UIClock.DeltaTime() / fadeInTime;
                if (fade.alpha >= 1f || float.IsNaN(fade.alpha))
                    fades.RemoveAtIndex(i);
                else
                {
                    fades.items[i] = fade;
                    ++i;
                }
            }
            if (fades.count == 0)
            {
                label.SetText(Prefix());
                return;
            }
            builder.Length = 0;
            builder.Append(fullText, 0, fades[0].index);
            for (int i = 0; i < fades.count; ++i)
            {
                UITypewriterFade fade = fades[i];
                builder.Append('[').Append(UITextLayout.FormatAlpha(fade.alpha)).Append(']').Append(fade.text);
            }
            if (keepFullDimensions)
                builder.Append(HiddenRest).Append(fullText, offset, fullText.Length - offset);
            label.SetText(builder.ToString());
        }
        else if (offset == fullText.Length)
        {
            RunFinished();
            typing = false;
        }
    }
}
