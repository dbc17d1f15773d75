// The kit's drop-down list: item texts and the chosen one; a click opens a
// list of labels under the same parent (UIDropDownList.Open.cs), from which
// the pointer or the arrow keys choose. Every change of the choice is
// announced, even to the same value, with the list published while its
// callbacks run.
using System;
using System.Collections;
using System.Collections.Generic;
using NorvaEngine;

public partial class UIDropDownList : UIControlBase
{
    public enum Placement
    {
        Auto = 0,
        Above = 1,
        Below = 2,
    }

    public static UIDropDownList current;

    public UISpriteAtlas atlas;
    public UIFontAsset glyphFont;
    public Font systemFont;
    public string frameSpriteName;
    public string markerSpriteName;
    public List<string> items = new List<string>();
    public List<UIEventHook> onChange = new List<UIEventHook>();
    public string chosenItem;
    [NonSerialized] UIPanel panel;
    [NonSerialized] GameObject listObject;
    [NonSerialized] UISprite background;
    [NonSerialized] UISprite highlight;
    [NonSerialized] UITextWidget markedLabel;
    [NonSerialized] readonly List<UITextWidget> labels = new List<UITextWidget>();
    public GameObject legacyTarget;
    public string legacyMethod = UIInteractionTexts.LegacyListMessage;
    public UIFontAsset legacyFont;
    public UITextWidget legacyTextLabel;
    [NonSerialized] Action<string> legacyHandler;
    public int fontSize = 16;
    public FontStyle fontStyle = FontStyle.Normal;
    public Placement position = Placement.Auto;
    public UITextAlignment alignment = UITextAlignment.Left;
    public Vector2 padding = new Vector2(4f, 4f);
    public Color itemTextColor = Color.white;
    public Color frameColor = Color.white;
    public Color markerColor = new Color(225f / 255f, 200f / 255f, 150f / 255f, 1f);
    public bool animates = true;
    public bool translatesItems;
    [NonSerialized] float frameBorder;
    public float legacyTextScale;
    public bool usesSystemFont;
    [NonSerialized] bool animating;

    const float CloseTime = 0.15f;

    public string GetValue() { return chosenItem; }

    public void SetValue(string value)
    {
        chosenItem = value;
        if (value != null)
            AnnounceChange();
    }

    public string GetLegacyValue() { return GetValue(); }

    public void SetLegacyValue(string value) { SetValue(value); }

    public NorvaEngine.Object GetFont()
    {
        if (systemFont != null)
            return systemFont;
        if (glyphFont != null)
            return glyphFont;
        return legacyFont;
    }

    public void SetFont(NorvaEngine.Object value)
    {
        Font dynamic = value as Font;
        UIFontAsset bitmap = value as UIFontAsset;
        if (dynamic != null)
        {
            systemFont = dynamic;
            glyphFont = null;
        }
        else if (bitmap != null)
        {
            glyphFont = bitmap;
            systemFont = null;
        }
        else
            return;
        legacyFont = null;
    }

    public Action<string> GetLegacyHandler() { return legacyHandler; }

    public void SetLegacyHandler(Action<string> value) { legacyHandler = value; }

    public bool IsOpen() { return listObject != null; }

    public bool HasFont() { return glyphFont != null || systemFont != null; }

    public int EffectiveFontSize() { return systemFont != null || glyphFont == null ? fontSize : glyphFont.GetDefaultSize(); }

    public float EffectiveFontScale()
    {
        return systemFont != null || glyphFont == null ? 1f : (float)fontSize / glyphFont.GetDefaultSize();
    }

    // The delegate is called besides, not instead of, the callbacks.
    void AnnounceChange()
    {
        if (current == this)
            return;
        UIDropDownList old = current;
        current = this;
        try
        {
            if (legacyHandler != null)
                legacyHandler(chosenItem);
            if (UIEventHook.IsValid(onChange))
                UIEventHook.Execute(onChange);
            else if (legacyTarget != null && !string.IsNullOrEmpty(legacyMethod))
                legacyTarget.SendMessage(legacyMethod, chosenItem, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            current = old;
        }
    }

    void OnEnable()
    {
        if (UIEventHook.IsValid(onChange))
        {
            legacyTarget = null;
            legacyMethod = null;
        }
        if (legacyFont != null)
        {
            if (legacyFont.IsDynamic())
            {
                systemFont = legacyFont.GetDynamicFont();
                fontStyle = legacyFont.GetDynamicStyle();
                usesSystemFont = true;
            }
            else if (glyphFont == null)
            {
                glyphFont = legacyFont;
                usesSystemFont = false;
            }
            legacyFont = null;
        }
        if (legacyTextScale != 0f)
        {
            fontSize = glyphFont != null ? Mathf.RoundToInt(glyphFont.GetDefaultSize() * legacyTextScale) : 16;
            legacyTextScale = 0f;
        }
        if (systemFont == null && glyphFont != null && glyphFont.IsDynamic())
        {
            systemFont = glyphFont.GetDynamicFont();
            glyphFont = null;
        }
    }

    void OnValidate()
    {
        Font dynamic = systemFont;
        UIFontAsset bitmap = glyphFont;
        systemFont = null;
        glyphFont = null;
        if (dynamic != null && (bitmap == null || !usesSystemFont))
        {
            systemFont = dynamic;
            usesSystemFont = true;
        }
        else if (bitmap != null)
        {
            if (bitmap.IsDynamic())
            {
                systemFont = bitmap.GetDynamicFont();
                fontStyle = bitmap.GetDynamicStyle();
                fontSize = bitmap.GetDefaultSize();
                usesSystemFont = true;
            }
            else
            {
                glyphFont = bitmap;
                usesSystemFont = false;
            }
        }
        else
        {
            systemFont = dynamic;
            usesSystemFont = true;
        }
    }

    void Start()
    {
        if (legacyTextLabel != null)
        {
            UITextWidget shown = legacyTextLabel;
            UIEventHook.Add(onChange, () => {
                if (current != null && shown != null)
                    shown.SetText(current.GetValue());
            });
            legacyTextLabel = null;
        }
        if (!Application.isPlaying)
            return;
        if (string.IsNullOrEmpty(chosenItem))
        {
            if (items.Count > 0)
                SetValue(items[0]);
            return;
        }
        string s = chosenItem;
        chosenItem = null;
        SetValue(s);
    }

    void UiLanguageChanged()
    {
        if (translatesItems)
            AnnounceChange();
    }

    bool HandlesKeys()
    {
        UIFocusNavigator n = GetComponent<UIFocusNavigator>();
        return n == null || !n.enabled;
    }

    void SetHandlesKeys(bool state)
    {
        UIFocusNavigator n = GetComponent<UIFocusNavigator>();
        if (n != null)
            n.enabled = !state;
    }

    void UiKey(KeyCode key) { HandleKey(key); }

    public void HandleKey(KeyCode key)
    {
        if (!enabled || !gameObject.activeInHierarchy || !HandlesKeys())
            return;
        int i = markedLabel != null ? labels.IndexOf(markedLabel) : 0;
        if (i < 0)
            i = 0;
        int code = (int)key;
        if (code == 273)
        {
            if (i > 0)
                Select(labels[i - 1], false);
        }
        else if (code == 274)
        {
            if (i + 1 < labels.Count)
                Select(labels[i + 1], false);
        }
        else if (code == 27)
            CloseList();
    }

    void Select(UITextWidget label, bool instant)
    {
        MoveMarker(label, instant);
        UIEventReceiver r = label.GetComponent<UIEventReceiver>();
        SetValue(r != null ? r.userData as string : null);
        UISoundTrigger[] sounds = GetComponents<UISoundTrigger>();
        for (int i = 0; i < sounds.Length; ++i)
            if (sounds[i].condition == UISoundCondition.Click)
                UITools.PlaySound(sounds[i].clip, sounds[i].volume, 1f);
    }

    void HandleItemHover(GameObject go, bool over)
    {
        if (over)
            MoveMarker(go.GetComponent<UITextWidget>(), false);
    }

    void HandleItemPress(GameObject go, bool pressed)
    {
        if (pressed)
            Select(go.GetComponent<UITextWidget>(), true);
    }

    void HandleItemClick(GameObject go) { CloseList(); }

    void MoveMarker(UITextWidget label, bool instant)
    {
        if (highlight == null)
            return;
        markedLabel = label;
        if (highlight.GetAtlasSprite() == null)
            return;
        Vector3 goal = MarkerPositionFor();
        if (instant || !animates)
        {
            highlight.GetCachedTransform().localPosition = goal;
            return;
        }
        UIPositionTween.Launch(highlight.gameObject, 0.1f, goal).easing = UITweenEasing.SineEaseOut;
        if (!animating)
        {
            animating = true;
            StartCoroutine(FollowMarker());
        }
    }

    // The label may move while the marker glides: the tween's end follows it.
    IEnumerator FollowMarker()
    {
        while (highlight != null && markedLabel != null)
        {
            UIPositionTween tween = highlight.GetComponent<UIPositionTween>();
            if (tween == null || !tween.enabled)
                break;
            tween.endValue = MarkerPositionFor();
            yield return null;
        }
        animating = false;
    }

    Vector3 MarkerPositionFor()
    {
        if (markedLabel == null || highlight == null)
            return Vector3.zero;
        UISpriteData data = highlight.GetAtlasSprite();
        if (data == null)
            return Vector3.zero;
        float p = atlas != null ? atlas.GetPixelSize() : 1f;
        return markedLabel.GetCachedTransform().localPosition + new Vector3(-data.borderLeft * p, data.borderTop * p, 1f);
    }

    void UiSelect(bool selected)
    {
        if (!selected)
            CloseList();
    }

    public void CloseList()
    {
        if (listObject == null)
            return;
        labels.Clear();
        SetHandlesKeys(false);
        if (animates)
        {
            UIWidget[] widgets = listObject.GetComponentsInChildren<UIWidget>();
            for (int i = 0; i < widgets.Length; ++i)
            {
                Color c = widgets[i].color;
                c.a = 0f;
                UIColorTween.Launch(widgets[i].gameObject, CloseTime, c).easing = UITweenEasing.SineEaseOut;
            }
            Collider[] colliders = listObject.GetComponentsInChildren<Collider>();
            for (int i = 0; i < colliders.Length; ++i)
                colliders[i].enabled = false;
            Destroy(listObject, CloseTime);
        }
        else
            Destroy(listObject);
        background = null;
        highlight = null;
        listObject = null;
    }
}
