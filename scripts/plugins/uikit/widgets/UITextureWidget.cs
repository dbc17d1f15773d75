// The widget that draws a whole texture, or a rectangle of it, with every
// fill kind: backgrounds, pictures loaded at run time, render targets. It
// chooses its own material or shader, so each texture, material or shader
// makes a draw batch of its own.
using System;
using NorvaEngine;

public class UITextureWidget : UISpriteBase
{
    public Texture texture;
    public Material material;
    public Shader shader;
    public Rect uvRect = new Rect(0f, 0f, 1f, 1f);
    public Vector4 border = Vector4.zero;
    [NonSerialized] public int premultipliedState = -1;

    public override Texture GetMainTexture()
    {
        if (texture != null)
            return texture;
        return material != null ? material.mainTexture : null;
    }

    public override void SetMainTexture(Texture value)
    {
        if (texture == value)
            return;
        DetachFromPanel();
        texture = value;
        premultipliedState = -1;
        MarkAsChanged();
    }

    public override Material GetMaterial() { return material; }

    public override void SetMaterial(Material value)
    {
        if (material == value)
            return;
        DetachFromPanel();
        shader = null;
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
        premultipliedState = -1;
        material = null;
        MarkAsChanged();
    }

    public override Vector4 GetBorder() { return border; }

    public override void SetBorder(Vector4 value)
    {
        if (border == value)
            return;
        border = value;
        MarkAsChanged();
    }

    public Rect GetUVRect() { return uvRect; }

    public void SetUVRect(Rect value)
    {
        if (uvRect == value)
            return;
        uvRect = value;
        MarkAsChanged();
    }

    // Only a material of the widget's own counts: a shader alone never marks
    // the widget premultiplied.
    public override bool UsesPremultipliedAlpha()
    {
        if (premultipliedState == -1)
        {
            Shader s = material != null ? material.shader : null;
            premultipliedState = s != null && s.name.Contains(UIKitTexts.PremultipliedMarker) ? 1 : 0;
        }
        return premultipliedState == 1;
    }

    public override void BuildGeometry(GrowList<Vector3> positions, GrowList<Vector2> texCoords, GrowList<Color32> colours)
    {
        Texture t = GetMainTexture();
        if (t == null)
            return;
        Rect outer = new Rect(uvRect.x * t.width, uvRect.y * t.height, t.width * uvRect.width, t.height * uvRect.height);
        FillFromPixels(positions, texCoords, colours, t, outer, border);
    }

    // The texture of the widget's own field (not the material's) loses its odd
    // pixel on stretched and partial fills.
    public override Vector4 GetDrawRegion()
    {
        Vector4 region = texture != null && GetFillKind() != UISpriteFillKind.Tile ? TrimmedRect(0, 0, 0, 0, texture.width, texture.height)
                                                                                    : LocalRectOfSize();
        return BorderedRegion(region, border);
    }

    public override void MakePixelPerfect()
    {
        base.MakePixelPerfect();
        UISpriteFillKind kind = GetFillKind();
        Texture t = GetMainTexture();
        if (kind == UISpriteFillKind.Tile || t == null)
            return;
        if (kind == UISpriteFillKind.Stretch || kind == UISpriteFillKind.PartialFill || !HasBorder())
        {
            SetWidth(EvenUp(t.width));
            SetHeight(EvenUp(t.height));
        }
    }
}
