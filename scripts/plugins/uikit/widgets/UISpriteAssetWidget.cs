// The widget that draws an engine sprite (a texture, a rectangle in it and
// the margins trimmed off its packed image) with every fill kind; the engine
// sprite frame player drives it through its next sprite.
using System;
using NorvaEngine;

public class UISpriteAssetWidget : UISpriteBase
{
    public Sprite sprite;
    public Material material;
    public Shader shader;
    [NonSerialized] public Sprite nextSprite;
    public Vector4 border = Vector4.zero;
    [NonSerialized] public int premultipliedState = -1;

    public Sprite GetSprite() { return sprite; }

    public void SetSprite(Sprite value)
    {
        if (sprite == value)
            return;
        DetachFromPanel();
        sprite = value;
        nextSprite = null;
        AttachToPanel();
    }

    public override Texture GetMainTexture()
    {
        if (sprite != null)
            return sprite.texture;
        return material != null ? material.mainTexture : null;
    }

    public override Material GetMaterial() { return material; }

    public override void SetMaterial(Material value)
    {
        if (material == value)
            return;
        DetachFromPanel();
        material = value;
        premultipliedState = -1;
        MarkAsChanged();
    }

    public override Shader GetShader()
    {
        return material != null ? material.shader : OwnShaderOrDefault(ref shader);
    }

    public override void SetShader(Shader value)
    {
        if (shader == value)
            return;
        DetachFromPanel();
        shader = value;
        if (material == null)
        {
            premultipliedState = -1;
            MarkAsChanged();
        }
    }

    public override Vector4 GetBorder() { return border; }

    public override void SetBorder(Vector4 value)
    {
        if (border == value)
            return;
        border = value;
        MarkAsChanged();
    }

    // The shader in use decides: the material's, else the widget's own or the default.
    public override bool UsesPremultipliedAlpha()
    {
        if (premultipliedState == -1)
        {
            Shader s = GetShader();
            premultipliedState = s != null && s.name.Contains(UIKitTexts.PremultipliedMarker) ? 1 : 0;
        }
        return premultipliedState == 1;
    }

    public override void PerFrameUpdate()
    {
        if (nextSprite != null)
        {
            if (nextSprite != sprite)
                SetSprite(nextSprite);
            nextSprite = null;
        }
        base.PerFrameUpdate();
    }

    public override void BuildGeometry(GrowList<Vector3> positions, GrowList<Vector2> texCoords, GrowList<Color32> colours)
    {
        Texture t = GetMainTexture();
        if (t != null)
            FillFromPixels(positions, texCoords, colours, t, sprite != null ? sprite.textureRect : new Rect(0f, 0f, t.width, t.height), border);
    }

    // The sprite's trimmed margins, from its texture rectangle's offset in
    // its untrimmed rectangle.
    public Vector4 GetTrimmedMargins()
    {
        Rect full = sprite.rect;
        Rect packed = sprite.textureRect;
        Vector2 offset = sprite.textureRectOffset;
        return new Vector4(Mathf.RoundToInt(offset.x), Mathf.RoundToInt(offset.y), Mathf.RoundToInt(full.width - packed.width - offset.x),
                           Mathf.RoundToInt(full.height - packed.height - offset.y));
    }

    public override Vector4 GetDrawRegion()
    {
        Vector4 region = LocalRectOfSize();
        if (sprite != null && GetFillKind() != UISpriteFillKind.Tile)
        {
            Rect full = sprite.rect;
            Vector4 m = GetTrimmedMargins();
            region = TrimmedRect((int)m.x, (int)m.y, (int)m.z, (int)m.w, Mathf.RoundToInt(full.width), Mathf.RoundToInt(full.height));
        }
        return BorderedRegion(region, border);
    }

    public override void MakePixelPerfect()
    {
        base.MakePixelPerfect();
        UISpriteFillKind kind = GetFillKind();
        if (kind == UISpriteFillKind.Tile || GetMainTexture() == null || sprite == null)
            return;
        if (kind == UISpriteFillKind.Stretch || kind == UISpriteFillKind.PartialFill || !HasBorder())
        {
            Rect full = sprite.rect;
            SetWidth(EvenUp(Mathf.RoundToInt(full.width)));
            SetHeight(EvenUp(Mathf.RoundToInt(full.height)));
        }
    }
}
