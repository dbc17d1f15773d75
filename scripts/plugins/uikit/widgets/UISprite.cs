// The widget that draws one named image of an atlas: it resolves the name to
// a sprite record lazily, turns the record's pixel rectangles into texture
// coordinates, trims the record's padding from the drawn area, and sizes
// itself to the image on request.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UISprite : UISpriteBase
{
    public UISpriteAtlas atlas;
    public string spriteName;
    [NonSerialized] public UISpriteData spriteRecord;
    public bool legacyFillCenter = true;
    [NonSerialized] public bool recordResolved;

    public UISpriteAtlas GetAtlas() { return atlas; }

    public void SetAtlas(UISpriteAtlas a)
    {
        if (atlas == a)
            return;
        DetachFromPanel();
        atlas = a;
        recordResolved = false;
        spriteRecord = null;
        if (string.IsNullOrEmpty(spriteName) && a != null)
        {
            List<UISpriteData> list = a.GetSpriteList();
            if (list.Count > 0)
            {
                SetAtlasSprite(list[0]);
                spriteName = list[0].name;
            }
        }
        if (!string.IsNullOrEmpty(spriteName))
        {
            string name = spriteName;
            spriteName = "";
            SetSpriteName(name);
            MarkAsChanged();
        }
    }

    public string GetSpriteName() { return spriteName; }

    public void SetSpriteName(string name)
    {
        if (string.IsNullOrEmpty(name))
        {
            if (string.IsNullOrEmpty(spriteName))
                return;
            spriteName = "";
        }
        else
        {
            if (string.Equals(spriteName, name, StringComparison.Ordinal))
                return;
            spriteName = name;
        }
        spriteRecord = null;
        changed = true;
        recordResolved = false;
    }

    public bool IsValid() { return GetAtlasSprite() != null; }

    public bool GetFillCenter() { return centerMode != UISpriteEdgeMode.Hidden; }

    public void SetFillCenter(bool value)
    {
        if (GetFillCenter() == value)
            return;
        centerMode = value ? UISpriteEdgeMode.Stretch : UISpriteEdgeMode.Hidden;
        MarkAsChanged();
    }

    public UISpriteData GetAtlasSprite()
    {
        if (!recordResolved)
            spriteRecord = null;
        if (spriteRecord == null && atlas != null)
        {
            if (!string.IsNullOrEmpty(spriteName))
            {
                UISpriteData found = atlas.GetSprite(spriteName);
                if (found == null)
                    return null;
                SetAtlasSprite(found);
            }
            if (spriteRecord == null)
            {
                List<UISpriteData> list = atlas.GetSpriteList();
                if (list.Count > 0)
                {
                    SetAtlasSprite(list[0]);
                    spriteName = list[0].name;
                }
            }
        }
        return spriteRecord;
    }

    public void SetAtlasSprite(UISpriteData record)
    {
        changed = true;
        recordResolved = true;
        if (record != null)
        {
            spriteRecord = record;
            spriteName = record.name;
        }
        else
        {
            spriteName = spriteRecord != null ? spriteRecord.name : "";
            spriteRecord = null;
        }
    }

    public override Material GetMaterial() { return atlas != null ? atlas.GetMaterial() : null; }

    public override Vector4 GetBorder()
    {
        UISpriteData r = GetAtlasSprite();
        return r != null ? new Vector4(r.borderLeft, r.borderBottom, r.borderRight, r.borderTop) : Vector4.zero;
    }

    public override float GetPixelSize() { return atlas != null ? atlas.GetPixelSize() : 1f; }

    public override bool UsesPremultipliedAlpha() { return atlas != null && atlas.UsesPremultipliedAlpha(); }

    // Life cycle.

    public override void PerFrameUpdate()
    {
        base.PerFrameUpdate();
        if (changed || !recordResolved)
        {
            recordResolved = true;
            spriteRecord = null;
            changed = true;
        }
    }

    public override void Initialize()
    {
        if (!legacyFillCenter)
        {
            legacyFillCenter = true;
            centerMode = UISpriteEdgeMode.Hidden;
        }
        base.Initialize();
    }

    // Geometry.

    public override void BuildGeometry(GrowList<Vector3> positions, GrowList<Vector2> texCoords, GrowList<Color32> colours)
    {
        Texture texture = GetMainTexture();
        if (texture == null)
            return;
        if (spriteRecord == null && atlas != null)
            spriteRecord = atlas.GetSprite(spriteName);
        UISpriteData r = spriteRecord;
        if (r == null)
            return;
        Rect outer = new Rect(r.x, r.y, r.width, r.height);
        Rect inner = new Rect(r.x + r.borderLeft, r.y + r.borderTop, r.width - r.borderLeft - r.borderRight,
                              r.height - r.borderBottom - r.borderTop);
        outer = UIMath.PixelRectToUV(outer, texture.width, texture.height);
        inner = UIMath.PixelRectToUV(inner, texture.width, texture.height);
        int first = positions.count;
        BuildFillGeometry(positions, texCoords, colours, outer, inner);
        if (postFillCallback != null)
            postFillCallback(this, first, positions, texCoords, colours);
    }

    public override Vector4 GetDrawRegion()
    {
        UISpriteData r = GetAtlasSprite();
        Vector4 region = r != null && GetFillKind() != UISpriteFillKind.Tile
                             ? TrimmedRect(r.paddingLeft, r.paddingBottom, r.paddingRight, r.paddingTop,
                                           r.width + r.paddingLeft + r.paddingRight, r.height + r.paddingBottom + r.paddingTop)
                             : LocalRectOfSize();
        return BorderedRegion(region, atlas != null ? GetBorder() * GetPixelSize() : Vector4.zero);
    }

    int SlicedMinimum(float border, int padding, int baseMinimum)
    {
        int size = Mathf.RoundToInt(border) + padding;
        if ((size & 1) == 1)
            ++size;
        return Math.Max(size, baseMinimum);
    }

    public override int GetMinWidth()
    {
        UISpriteFillKind kind = GetFillKind();
        if (kind != UISpriteFillKind.NineSlice && kind != UISpriteFillKind.PerEdge)
            return base.GetMinWidth();
        Vector4 b = GetBorder() * GetPixelSize();
        UISpriteData r = GetAtlasSprite();
        return SlicedMinimum(b.x + b.z, r != null ? r.paddingLeft + r.paddingRight : 0, base.GetMinWidth());
    }

    public override int GetMinHeight()
    {
        UISpriteFillKind kind = GetFillKind();
        if (kind != UISpriteFillKind.NineSlice && kind != UISpriteFillKind.PerEdge)
            return base.GetMinHeight();
        Vector4 b = GetBorder() * GetPixelSize();
        UISpriteData r = GetAtlasSprite();
        return SlicedMinimum(b.y + b.w, r != null ? r.paddingTop + r.paddingBottom : 0, base.GetMinHeight());
    }

    public override void MakePixelPerfect()
    {
        if (!IsValid())
            return;
        base.MakePixelPerfect();
        UISpriteFillKind kind = GetFillKind();
        UISpriteData r = GetAtlasSprite();
        if (kind == UISpriteFillKind.Tile || r == null || GetMainTexture() == null)
            return;
        if (kind == UISpriteFillKind.Stretch || kind == UISpriteFillKind.PartialFill || !r.HasBorder())
        {
            float size = GetPixelSize();
            SetWidth(EvenUp(Mathf.RoundToInt(size * (r.width + r.paddingLeft + r.paddingRight))));
            SetHeight(EvenUp(Mathf.RoundToInt(size * (r.height + r.paddingTop + r.paddingBottom))));
        }
    }
}
