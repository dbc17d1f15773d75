// The text label: one string in a bitmap font asset or an engine dynamic
// font inside the widget's rectangle. It keeps its settings, fits the text
// to the rectangle (wrapping, shrinking, or growing the widget) and hands
// the text layout its settings before every use. Geometry, effects, the
// caret and the character queries are in UITextWidget.Geometry.cs.
using System;
using System.Collections.Generic;
using NorvaEngine;

public partial class UITextWidget : UIWidget
{
    public Font dynamicFont;
    public UIFontAsset fontAsset;
    public string text = "";
    public Material materialOverride;
    [NonSerialized] public Font activeFont;
    [NonSerialized] public string processedText;
    public UITextCrispness crispness = UITextCrispness.CrispDefault;
    public int fontSize = 16;
    public FontStyle fontStyle = FontStyle.Normal;
    public UITextAlignment alignment = UITextAlignment.Automatic;
    public bool markupEnabled = true;
    public int maxLines;
    public UITextEffect effect = UITextEffect.Plain;
    public Color effectColor = Color.black;
    public UISymbolMode symbolStyle = UISymbolMode.Normal;
    public Vector2 effectDistance = Vector2.one;
    public UITextOverflow overflow = UITextOverflow.ShrinkToFit;
    public bool gradientEnabled;
    public Color gradientTop = Color.white;
    public Color gradientBottom = new Color(0.7f, 0.7f, 0.7f, 1f);
    public int spacingX;
    public int spacingY;
    public bool legacyShrink;
    public int legacyMaxWidth;
    public int legacyMaxHeight;
    public float legacyLineWidth;
    public bool multiLineUpgraded = true;
    [NonSerialized] public float pixelDensity = 1f;
    [NonSerialized] public bool needsProcessing = true;
    [NonSerialized] public bool premultipliedAlpha;
    [NonSerialized] public Vector2 printedSize;
    [NonSerialized] public float scale = 1f;
    [NonSerialized] public int finalFontSize;
    [NonSerialized] public int lastWidth;
    [NonSerialized] public int lastHeight;

    public static readonly GrowList<UITextWidget> sAllTextWidgets = new GrowList<UITextWidget>();
    public static readonly Dictionary<Font, int> sFontUseCounts = new Dictionary<Font, int>();
    static readonly GrowList<Vector3> sTempPositions = new GrowList<Vector3>();
    static readonly GrowList<int> sTempIndices = new GrowList<int>();

    const int kUnbounded = 1000000;
    const int kMaximumFontSize = 256;
    const int kMeasuringSize = 100000;

    // Text.

    public string GetText() { return text; }

    public void SetText(string value)
    {
        if (text == value)
            return;
        if (string.IsNullOrEmpty(value))
        {
            if (!string.IsNullOrEmpty(text))
            {
                text = "";
                MarkAsChanged();
                ProcessIfHasFont();
            }
        }
        else
        {
            text = value;
            MarkAsChanged();
            ProcessIfHasFont();
        }
        if (fitCollider && UITools.IsActiveAndEnabled(this))
            UITools.FitWidgetCollider(gameObject);
    }

    // Fonts.

    public Font GetDynamicFont()
    {
        if (dynamicFont != null)
            return dynamicFont;
        return fontAsset != null ? fontAsset.GetDynamicFont() : null;
    }

    public void SetDynamicFont(Font font)
    {
        if (dynamicFont == font)
            return;
        SetActiveFont(null);
        DetachFromPanel();
        dynamicFont = font;
        SetNeedsProcessing(true);
        fontAsset = null;
        SetActiveFont(font);
        ProcessIfHasFont();
        if (activeFont != null)
            base.MarkAsChanged();
    }

    public UIFontAsset GetBitmapFont() { return fontAsset; }

    public void SetBitmapFont(UIFontAsset asset)
    {
        if (fontAsset == asset)
            return;
        DetachFromPanel();
        fontAsset = asset;
        dynamicFont = null;
        MarkAsChanged();
    }

    public NorvaEngine.Object GetFontObject()
    {
        if (fontAsset != null)
            return fontAsset;
        return dynamicFont;
    }

    public void SetFontObject(NorvaEngine.Object value)
    {
        UIFontAsset asset = value as UIFontAsset;
        if (asset != null)
            SetBitmapFont(asset);
        else
            SetDynamicFont(value as Font);
    }

    public bool HasFont() { return fontAsset != null || dynamicFont != null; }

    public bool KeepsCrisp() { return GetDynamicFont() != null && crispness == UITextCrispness.CrispAlways; }

    public override Material GetMaterial()
    {
        if (materialOverride != null)
            return materialOverride;
        if (fontAsset != null)
            return fontAsset.GetMaterial();
        return dynamicFont != null ? dynamicFont.material : null;
    }

    public override void SetMaterial(Material value)
    {
        if (materialOverride == value)
            return;
        MarkAsChanged();
        materialOverride = value;
        MarkAsChanged();
    }

    // The font-use registry: one texture-rebuilt callback per dynamic font,
    // held while any enabled label uses the font.
    public void SetActiveFont(Font font)
    {
        if (font == activeFont)
            return;
        if (activeFont != null)
        {
            int count;
            if (sFontUseCounts.TryGetValue(activeFont, out count))
            {
                count = Math.Max(0, count - 1);
                if (count == 0)
                {
                    activeFont.textureRebuiltCallback = null;
                    sFontUseCounts.Remove(activeFont);
                }
                else
                    sFontUseCounts[activeFont] = count;
            }
            else
                activeFont.textureRebuiltCallback = null;
        }
        activeFont = font;
        if (font != null)
        {
            int count;
            if (!sFontUseCounts.TryGetValue(font, out count))
            {
                font.textureRebuiltCallback = OnFontTextureRebuilt;
                count = 0;
            }
            sFontUseCounts[font] = count + 1;
        }
    }

    // Every label of any dynamic font asks for its characters again, then all
    // rebuild, so that the first rebuild already finds every character in
    // the new texture.
    public static void OnFontTextureRebuilt()
    {
        for (int i = 0; i < sAllTextWidgets.count; ++i)
        {
            UITextWidget label = sAllTextWidgets[i];
            Font font = label != null ? label.GetDynamicFont() : null;
            if (font != null)
                font.RequestCharactersInTexture(label.text, label.finalFontSize, label.fontStyle);
        }
        for (int i = 0; i < sAllTextWidgets.count; ++i)
        {
            UITextWidget label = sAllTextWidgets[i];
            if (label != null && label.GetDynamicFont() != null)
            {
                label.DetachFromPanel();
                label.AttachToPanel();
            }
        }
    }

    // Settings.

    void Processes()
    {
        SetNeedsProcessing(true);
        ProcessIfHasFont();
    }

    public int GetFontSize() { return fontSize; }

    public void SetFontSize(int value)
    {
        value = Mathf.Clamp(value, 0, kMaximumFontSize);
        if (fontSize == value)
            return;
        fontSize = value;
        Processes();
    }

    public int GetDefaultFontSize()
    {
        if (GetDynamicFont() != null)
            return fontSize;
        return fontAsset != null ? fontAsset.GetDefaultSize() : 16;
    }

    public FontStyle GetFontStyle() { return fontStyle; }

    public void SetFontStyle(FontStyle value)
    {
        if (fontStyle == value)
            return;
        fontStyle = value;
        Processes();
    }

    public UITextAlignment GetAlignment() { return alignment; }

    public void SetAlignment(UITextAlignment value)
    {
        if (alignment == value)
            return;
        alignment = value;
        Processes();
    }

    public bool IsGradientEnabled() { return gradientEnabled; }

    public void SetGradientEnabled(bool value)
    {
        if (gradientEnabled == value)
            return;
        gradientEnabled = value;
        MarkAsChanged();
    }

    public Color GetGradientTop() { return gradientTop; }

    public void SetGradientTop(Color value)
    {
        if (gradientTop == value)
            return;
        gradientTop = value;
        if (gradientEnabled)
            MarkAsChanged();
    }

    public Color GetGradientBottom() { return gradientBottom; }

    public void SetGradientBottom(Color value)
    {
        if (gradientBottom == value)
            return;
        gradientBottom = value;
        if (gradientEnabled)
            MarkAsChanged();
    }

    public int GetSpacingX() { return spacingX; }

    public void SetSpacingX(int value)
    {
        if (spacingX == value)
            return;
        spacingX = value;
        MarkAsChanged();
    }

    public int GetSpacingY() { return spacingY; }

    public void SetSpacingY(int value)
    {
        if (spacingY == value)
            return;
        spacingY = value;
        MarkAsChanged();
    }

    public bool IsMarkupEnabled() { return markupEnabled; }

    public void SetMarkupEnabled(bool value)
    {
        if (markupEnabled == value)
            return;
        markupEnabled = value;
        SetNeedsProcessing(true);
    }

    public UISymbolMode GetSymbolStyle() { return symbolStyle; }

    public void SetSymbolStyle(UISymbolMode value)
    {
        if (symbolStyle == value)
            return;
        symbolStyle = value;
        SetNeedsProcessing(true);
    }

    public UITextOverflow GetOverflow() { return overflow; }

    public void SetOverflow(UITextOverflow value)
    {
        if (overflow == value)
            return;
        overflow = value;
        SetNeedsProcessing(true);
    }

    public bool IsShrinkToFit() { return overflow == UITextOverflow.ShrinkToFit; }

    public void SetShrinkToFit(bool value)
    {
        if (value)
            SetOverflow(UITextOverflow.ShrinkToFit);
    }

    public int GetMaxLines() { return maxLines; }

    public void SetMaxLines(int value)
    {
        value = Math.Max(0, value);
        if (maxLines == value)
            return;
        maxLines = value;
        SetNeedsProcessing(true);
        if (overflow == UITextOverflow.ShrinkToFit)
            MakePixelPerfect();
    }

    public bool IsMultiLine() { return maxLines != 1; }

    public void SetMultiLine(bool value)
    {
        if (IsMultiLine() == value)
            return;
        maxLines = value ? 0 : 1;
        SetNeedsProcessing(true);
    }

    public UITextEffect GetEffect() { return effect; }

    public void SetEffect(UITextEffect value)
    {
        if (effect == value)
            return;
        effect = value;
        SetNeedsProcessing(true);
    }

    public Color GetEffectColor() { return effectColor; }

    public void SetEffectColor(Color value)
    {
        if (effectColor == value)
            return;
        effectColor = value;
        if (effect != UITextEffect.Plain)
            SetNeedsProcessing(true);
    }

    public Vector2 GetEffectDistance() { return effectDistance; }

    public void SetEffectDistance(Vector2 value)
    {
        if (effectDistance == value)
            return;
        effectDistance = value;
        SetNeedsProcessing(true);
    }

    public int GetLineWidth() { return width; }

    public void SetLineWidth(int value) { SetWidth(value); }

    public int GetLineHeight() { return height; }

    public void SetLineHeight(int value) { SetHeight(value); }

    public bool NeedsProcessing() { return needsProcessing; }

    public void SetNeedsProcessing(bool value)
    {
        needsProcessing = value;
        if (value)
            changed = true;
    }

    public string GetProcessedText()
    {
        if (width != lastWidth || height != lastHeight)
        {
            lastWidth = width;
            lastHeight = height;
            needsProcessing = true;
        }
        if (needsProcessing)
            ProcessText();
        return processedText;
    }

    public Vector2 GetPrintedSize()
    {
        if (needsProcessing)
            ProcessText();
        return printedSize;
    }

    // The widget's overrides.

    public override void MarkAsChanged()
    {
        SetNeedsProcessing(true);
        base.MarkAsChanged();
    }

    void ProcessIfStale()
    {
        if (needsProcessing)
            ProcessText();
    }

    public override Vector3[] GetLocalCorners()
    {
        ProcessIfStale();
        return base.GetLocalCorners();
    }

    public override Vector3[] GetWorldCorners()
    {
        ProcessIfStale();
        return base.GetWorldCorners();
    }

    public override Vector3[] GetSideMidpoints(Transform relativeTo)
    {
        ProcessIfStale();
        return base.GetSideMidpoints(relativeTo);
    }

    public override Vector4 GetDrawRegion()
    {
        ProcessIfStale();
        return base.GetDrawRegion();
    }

    public override Vector2 GetLocalSize()
    {
        ProcessIfStale();
        return base.GetLocalSize();
    }

    public override bool IsAnchoredHorizontally() { return base.IsAnchoredHorizontally() || overflow == UITextOverflow.GrowFreely; }

    public override bool IsAnchoredVertically()
    {
        return base.IsAnchoredVertically() || overflow == UITextOverflow.GrowFreely || overflow == UITextOverflow.GrowHeight;
    }

    public override void ApplyAnchors()
    {
        if (overflow == UITextOverflow.GrowFreely && leftAnchor.target && rightAnchor.target && bottomAnchor.target && topAnchor.target)
            overflow = UITextOverflow.ShrinkToFit;
        else if (overflow == UITextOverflow.GrowHeight && topAnchor.target && bottomAnchor.target)
            overflow = UITextOverflow.ShrinkToFit;
        base.ApplyAnchors();
    }

    public override void Initialize()
    {
        base.Initialize();
        sAllTextWidgets.Append(this);
        SetActiveFont(GetDynamicFont());
    }

    public override void OnDisable()
    {
        SetActiveFont(null);
        sAllTextWidgets.RemoveValue(this);
        base.OnDisable();
    }

    public override void StartHook()
    {
        base.StartHook();
        if (legacyLineWidth > 0f)
        {
            legacyMaxWidth = Mathf.RoundToInt(legacyLineWidth);
            legacyLineWidth = 0f;
        }
        if (!multiLineUpgraded)
        {
            maxLines = 1;
            multiLineUpgraded = true;
        }
        Material m = GetMaterial();
        premultipliedAlpha = m != null && m.shader != null && m.shader.name.Contains(UIKitTexts.PremultipliedMarker);
        ProcessIfHasFont();
    }

    // Layout settings and processing.

    public void ProcessIfHasFont()
    {
        if (GetFontObject() != null)
            ProcessText();
    }

    public void ProcessText() { ProcessTextCore(false, true); }

    float RegionWidthFraction() { return drawFractions.z - drawFractions.x; }

    float RegionHeightFraction() { return drawFractions.w - drawFractions.y; }

    void SetLayoutBox()
    {
        UITextLayout.boxWidth = width;
        UITextLayout.boxHeight = height;
        UITextLayout.scaledBoxWidth = Mathf.RoundToInt(width * RegionWidthFraction());
        UITextLayout.scaledBoxHeight = Mathf.RoundToInt(height * RegionHeightFraction());
    }

    float BitmapSizeScale() { return fontAsset != null ? (float)fontSize / fontAsset.GetDefaultSize() * scale : scale; }

    public void ApplyLayoutSettings()
    {
        bool dynamic = GetDynamicFont() != null;
        UITextLayout.requestedSize = finalFontSize;
        UITextLayout.engineStyle = fontStyle;
        SetLayoutBox();
        UITextLayout.gradientOn = gradientEnabled && (fontAsset == null || !fontAsset.IsPacked());
        UITextLayout.gradientHigh = gradientTop;
        UITextLayout.gradientLow = gradientBottom;
        UITextLayout.markupOn = markupEnabled;
        UITextLayout.premultiplyTags = premultipliedAlpha;
        UITextLayout.symbolMode = symbolStyle;
        UITextLayout.lineLimit = maxLines;
        UITextLayout.extraAdvance = spacingX;
        UITextLayout.extraLineGap = spacingY;
        UITextLayout.sizeScale = dynamic ? scale : BitmapSizeScale();
        if (fontAsset != null)
        {
            UIFontAsset last = fontAsset;
            while (last.replacement != null)
                last = last.replacement;
            if (last.IsDynamic())
            {
                UITextLayout.engineFont = last.dynamicFont;
                UITextLayout.fontAsset = null;
            }
            else
            {
                UITextLayout.fontAsset = last;
                UITextLayout.engineFont = null;
            }
        }
        else
        {
            UITextLayout.engineFont = dynamicFont;
            UITextLayout.fontAsset = null;
        }
        if (!dynamic || !KeepsCrisp())
            UITextLayout.densityFactor = 1f;
        else
        {
            UIScreenRoot screenRoot = GetRoot();
            if (screenRoot != null)
                UITextLayout.densityFactor = screenRoot.GetPixelSizeAdjustment();
        }
        if (pixelDensity != UITextLayout.densityFactor)
        {
            ProcessTextCore(false, false);
            SetLayoutBox();
        }
        UITextLayout.textAlignment = alignment != UITextAlignment.Automatic ? alignment : AlignmentOfPivot(pivot);
        UITextLayout.ApplySettings(true);
    }

    static UITextAlignment AlignmentOfPivot(UIPivot p)
    {
        if (p == UIPivot.TopLeft || p == UIPivot.Left || p == UIPivot.BottomLeft)
            return UITextAlignment.Left;
        if (p == UIPivot.TopRight || p == UIPivot.Right || p == UIPivot.BottomRight)
            return UITextAlignment.Right;
        return UITextAlignment.Center;
    }

    static void ClearLayoutFonts()
    {
        UITextLayout.fontAsset = null;
        UITextLayout.engineFont = null;
    }

    public void ProcessTextCore(bool legacy, bool applySettings)
    {
        if (!HasFont())
            return;
        changed = true;
        needsProcessing = false;
        float fx = RegionWidthFraction();
        float fy = RegionHeightFraction();
        UITextLayout.boxWidth = legacy ? (legacyMaxWidth != 0 ? legacyMaxWidth : kUnbounded) : width;
        UITextLayout.boxHeight = legacy ? (legacyMaxHeight != 0 ? legacyMaxHeight : kUnbounded) : height;
        UITextLayout.scaledBoxWidth = fx == 1f ? UITextLayout.boxWidth : Mathf.RoundToInt(UITextLayout.boxWidth * fx);
        UITextLayout.scaledBoxHeight = fy == 1f ? UITextLayout.boxHeight : Mathf.RoundToInt(UITextLayout.boxHeight * fy);
        finalFontSize = Math.Abs(legacy ? Mathf.RoundToInt(GetCachedTransform().localScale.x) : GetDefaultFontSize());
        scale = 1f;
        if (UITextLayout.scaledBoxWidth < 1 || UITextLayout.scaledBoxHeight < 0)
        {
            processedText = "";
            return;
        }
        bool dynamic = GetDynamicFont() != null;
        if (dynamic && KeepsCrisp())
        {
            UIScreenRoot screenRoot = GetRoot();
            if (screenRoot != null)
                pixelDensity = screenRoot.GetPixelSizeAdjustment();
        }
        else
            pixelDensity = 1f;
        if (applySettings)
            ApplyLayoutSettings();
        if (overflow == UITextOverflow.GrowFreely)
            UITextLayout.boxWidth = UITextLayout.scaledBoxWidth = kUnbounded;
        if (overflow == UITextOverflow.GrowFreely || overflow == UITextOverflow.GrowHeight)
            UITextLayout.boxHeight = UITextLayout.scaledBoxHeight = kUnbounded;
        if (finalFontSize <= 0)
        {
            GetCachedTransform().localScale = Vector3.one;
            processedText = "";
            scale = 1f;
        }
        else
            FitText(legacy, dynamic, fx, fy);
        if (applySettings)
            ClearLayoutFonts();
    }

    // Breaks the text at the final font size and, when shrinking, at every
    // second smaller size until it fits; then measures and sizes.
    void FitText(bool legacy, bool dynamic, float fx, float fy)
    {
        bool crisp = KeepsCrisp();
        int full = finalFontSize;
        for (int s = full; s > 0;)
        {
            if (crisp)
            {
                finalFontSize = s;
                UITextLayout.requestedSize = s;
            }
            else
            {
                scale = (float)s / full;
                UITextLayout.sizeScale = dynamic ? scale : BitmapSizeScale();
            }
            UITextLayout.ApplySettings(false);
            bool fits = UITextLayout.BreakLines(text, out processedText, true);
            if (overflow == UITextOverflow.ShrinkToFit && !fits)
            {
                if (--s <= 1)
                    return;
                --s;
                continue;
            }
            printedSize = UITextLayout.MeasureText(processedText);
            if (overflow == UITextOverflow.GrowFreely)
                width = GrownSize(GetMinWidth(), printedSize.x, fx);
            if (overflow == UITextOverflow.GrowFreely || overflow == UITextOverflow.GrowHeight)
                height = GrownSize(GetMinHeight(), printedSize.y, fy);
            if (legacy)
            {
                SetWidth(Mathf.RoundToInt(printedSize.x));
                SetHeight(Mathf.RoundToInt(printedSize.y));
                GetCachedTransform().localScale = Vector3.one;
            }
            return;
        }
    }

    static int GrownSize(int minimum, float printed, float fraction)
    {
        int size = Math.Max(minimum, Mathf.RoundToInt(printed));
        if (fraction != 1f)
            size = Mathf.RoundToInt(size / fraction);
        return UISpriteBase.EvenUp(size);
    }

    // Sizing.

    public override void MakePixelPerfect()
    {
        if (GetFontObject() == null)
        {
            base.MakePixelPerfect();
            return;
        }
        Transform t = GetCachedTransform();
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(p.x), Mathf.Round(p.y), Mathf.Round(p.z));
        t.localScale = Vector3.one;
        if (overflow == UITextOverflow.GrowFreely)
        {
            FitToNaturalSize();
            return;
        }
        int w = width, h = height;
        UITextOverflow kept = overflow;
        if (overflow != UITextOverflow.GrowHeight)
            width = kMeasuringSize;
        height = kMeasuringSize;
        overflow = UITextOverflow.ShrinkToFit;
        ProcessTextCore(false, true);
        overflow = kept;
        int nw = Math.Max(Mathf.RoundToInt(printedSize.x), 2);
        int nh = Math.Max(Mathf.RoundToInt(printedSize.y), 2);
        width = Math.Max(w, nw);
        height = Math.Max(h, nh);
        MarkAsChanged();
    }

    public void FitToNaturalSize()
    {
        if (GetFontObject() == null)
            return;
        width = kMeasuringSize;
        height = kMeasuringSize;
        ProcessTextCore(false, true);
        width = UISpriteBase.EvenUp(Mathf.RoundToInt(printedSize.x));
        height = UISpriteBase.EvenUp(Mathf.RoundToInt(printedSize.y));
        MarkAsChanged();
    }

    public override void UpgradeFromScale()
    {
        ProcessTextCore(true, true);
        if (legacyShrink)
        {
            SetOverflow(UITextOverflow.ShrinkToFit);
            maxLines = 0;
        }
        if (legacyMaxWidth != 0)
        {
            SetWidth(legacyMaxWidth);
            SetOverflow(maxLines > 0 ? UITextOverflow.GrowHeight : UITextOverflow.ShrinkToFit);
        }
        else
            SetOverflow(UITextOverflow.GrowFreely);
        if (legacyMaxHeight != 0)
            SetHeight(legacyMaxHeight);
        if (fontAsset != null)
        {
            int d = fontAsset.GetDefaultSize();
            if (height < d)
                SetHeight(d);
            SetFontSize(d);
        }
        legacyMaxWidth = 0;
        legacyMaxHeight = 0;
        legacyShrink = false;
        UITools.FitWidgetCollider(gameObject, true);
    }
}
