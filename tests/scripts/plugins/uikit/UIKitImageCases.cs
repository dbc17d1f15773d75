// The UI kit's image cases in the real engine: sprite fills read back from
// the vertex lists, atlases and their records, the atlas, texture and engine
// sprite widgets, and the flipbooks. Each returns a text the native test
// compares with values worked out from the rules.
using System.Collections.Generic;
using System.Text;
using NorvaEngine;

namespace UIKitTests
{
    public static class UIKitImageCases
    {
        static string F(float v) { return UIKitCases.F(v); }

        public static Texture2D MakeTexture(int width, int height, Color fill)
        {
            Texture2D t = new Texture2D(width, height, TextureFormat.RGBA32, false);
            Color[] pixels = new Color[width * height];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = fill;
            t.SetPixels(pixels);
            t.Apply(false, false);
            return t;
        }

        // A texture widget of size w x h around its bottom-left corner.
        static UITextureWidget TextureWidget(Texture texture, int w, int h)
        {
            GameObject go = UIKitCases.Root("Texture");
            UITextureWidget widget = go.AddComponent<UITextureWidget>();
            widget.pivot = UIPivot.BottomLeft;
            widget.width = w;
            widget.height = h;
            widget.texture = texture;
            return widget;
        }

        sealed class Fill
        {
            public GrowList<Vector3> positions = new GrowList<Vector3>();
            public GrowList<Vector2> uvs = new GrowList<Vector2>();
            public GrowList<Color32> colours = new GrowList<Color32>();

            public Fill(UIWidget widget) { widget.BuildGeometry(positions, uvs, colours); }

            public int Count { get { return positions.count; } }

            // Each quad as "x0,y0-x1,y1" from its first and third corners.
            public string Quads()
            {
                StringBuilder text = new StringBuilder();
                for (int i = 0; i + 3 < positions.count; i += 4)
                {
                    Vector3 a = positions[i], b = positions[i + 2];
                    text.Append(i == 0 ? "" : " ").Append(F(a.x)).Append(',').Append(F(a.y)).Append('-').Append(F(b.x)).Append(',').Append(F(b.y));
                }
                return text.ToString();
            }

            public string QuadUVs(int quad)
            {
                Vector2 a = uvs[4 * quad], b = uvs[4 * quad + 2];
                return F(a.x) + "," + F(a.y) + "-" + F(b.x) + "," + F(b.y);
            }
        }

        // Fills.

        public static string NineSlice()
        {
            UITextureWidget w = TextureWidget(MakeTexture(30, 30, Color.white), 100, 100);
            w.fillKind = UISpriteFillKind.NineSlice;
            w.border = new Vector4(5f, 5f, 5f, 5f);
            Fill all = new Fill(w);
            w.centerMode = UISpriteEdgeMode.Hidden;
            Fill hollow = new Fill(w);
            return all.Count + " " + all.Quads() + " | " + hollow.Count;
        }

        public static string MirroredBorder()
        {
            UITextureWidget w = TextureWidget(MakeTexture(30, 30, Color.white), 100, 100);
            w.fillKind = UISpriteFillKind.NineSlice;
            w.border = new Vector4(5f, 0f, 10f, 0f);
            Fill plain = new Fill(w);
            w.flip = UISpriteFlip.MirrorX;
            Fill mirrored = new Fill(w);
            return plain.Quads().Split(' ')[0] + " " + plain.QuadUVs(0) + " | " + mirrored.Quads().Split(' ')[0] + " " + mirrored.QuadUVs(0);
        }

        public static string Tiled()
        {
            UITextureWidget w = TextureWidget(MakeTexture(30, 30, Color.white), 100, 30);
            w.fillKind = UISpriteFillKind.Tile;
            Fill f = new Fill(w);
            StringBuilder text = new StringBuilder().Append(f.Count / 4).Append(' ').Append(f.Quads());
            for (int q = 0; q < f.Count / 4; ++q)
                text.Append(' ').Append(F(f.uvs[4 * q + 2].x - f.uvs[4 * q].x));
            return text.ToString();
        }

        public static string DrawingColour()
        {
            UITextureWidget w = TextureWidget(MakeTexture(4, 4, Color.white), 10, 10);
            w.color = new Color(0.5f, 0.5f, 0.5f, 1f);
            Color32 c = new Fill(w).colours[0];
            return c.r + " " + c.g + " " + c.b + " " + c.a;
        }

        public static string AlongX()
        {
            UITextureWidget w = TextureWidget(MakeTexture(30, 30, Color.white), 100, 100);
            w.fillKind = UISpriteFillKind.PartialFill;
            w.fillDirection = UISpriteFillDirection.AlongX;
            w.SetFillAmount(0.25f);
            Fill plain = new Fill(w);
            w.SetFillInverted(true);
            Fill inverted = new Fill(w);
            return plain.Quads() + " " + plain.QuadUVs(0) + " | " + inverted.Quads() + " " + inverted.QuadUVs(0);
        }

        public static string Sweep()
        {
            UITextureWidget w = TextureWidget(MakeTexture(30, 30, Color.white), 100, 100);
            w.fillKind = UISpriteFillKind.PartialFill;
            w.fillDirection = UISpriteFillDirection.Sweep360;
            w.SetFillAmount(0.5f);
            Fill half = new Fill(w);
            w.SetFillAmount(0.0005f);
            Fill none = new Fill(w);
            w.SetFillAmount(1.5f);
            return half.Count + " " + half.Quads() + " | " + none.Count + " | " + F(w.GetFillAmount());
        }

        // Atlases.

        static UISpriteAtlas Atlas(string name, Texture texture, params UISpriteData[] sprites)
        {
            UISpriteAtlas atlas = UIKitCases.Root(name).AddComponent<UISpriteAtlas>();
            atlas.material = UIKitCases.TexturedMaterial(name, texture);
            atlas.sprites.AddRange(sprites);
            return atlas;
        }

        static UISpriteData Record(string name, int x, int y, int w, int h)
        {
            UISpriteData s = new UISpriteData();
            s.name = name;
            s.SetRect(x, y, w, h);
            return s;
        }

        public static string PixelSize()
        {
            UISpriteAtlas atlas = Atlas("Sizes", MakeTexture(4, 4, Color.white));
            atlas.SetPixelSize(10f);
            string high = F(atlas.GetPixelSize());
            atlas.SetPixelSize(0.1f);
            return high + " " + F(atlas.GetPixelSize());
        }

        static string NameOf(UISpriteAtlas a) { return a == null ? "none" : a.name; }

        public static string ReplacementLoop()
        {
            UISpriteAtlas a = Atlas("A", MakeTexture(4, 4, Color.white));
            UISpriteAtlas b = Atlas("B", MakeTexture(4, 4, Color.white));
            a.SetReplacement(b);
            b.SetReplacement(a);
            string pair = "A:" + NameOf(a.GetReplacement()) + " B:" + NameOf(b.GetReplacement());
            UISpriteAtlas c = Atlas("C", MakeTexture(4, 4, Color.white));
            c.SetReplacement(c);
            return pair + " C:" + NameOf(c.GetReplacement()) + " " + (b.GetMaterial() == a.material);
        }

        public static string Legacy()
        {
            UISpriteAtlas atlas = Atlas("Legacy", MakeTexture(256, 256, Color.white));
            atlas.legacyCoordinates = UIAtlasLegacyCoordinates.TextureCoordinates;
            UIAtlasLegacySprite old = new UIAtlasLegacySprite();
            old.name = "old";
            old.outer = new Rect(0.5f, 0.25f, 0.25f, 0.25f);
            old.inner = new Rect(0.5f, 0.25f, 0.25f, 0.25f);
            atlas.legacySprites.Add(old);
            UISpriteData s = atlas.GetSprite("old");
            return s.x + " " + s.y + " " + s.width + " " + s.height + " legacy " + atlas.legacySprites.Count;
        }

        public static string SpriteNames()
        {
            UISpriteAtlas atlas = Atlas("Names", MakeTexture(4, 4, Color.white), Record("Button", 0, 0, 1, 1), Record("btnRed", 0, 0, 1, 1),
                                        Record("RedBtnLarge", 0, 0, 1, 1), Record("blue", 0, 0, 1, 1));
            return string.Join(",", atlas.GetSpriteNames("button").items, 0, atlas.GetSpriteNames("button").count) + " | " +
                   string.Join(",", atlas.GetSpriteNames("btn red").items, 0, atlas.GetSpriteNames("btn red").count) + " | " +
                   atlas.GetSpriteNames("").count;
        }

        public static string SpriteNaming()
        {
            UISpriteAtlas atlas = Atlas("Naming", MakeTexture(16, 16, Color.white), Record("first", 0, 0, 4, 4), Record("second", 4, 0, 4, 4));
            UISprite sprite = UIKitCases.Root("Named").AddComponent<UISprite>();
            sprite.SetAtlas(atlas);
            string taken = sprite.GetSpriteName();
            sprite.changed = false;
            sprite.SetSpriteName("first");
            bool unchanged = !sprite.changed;
            sprite.SetSpriteName("missing");
            bool missing = !sprite.IsValid();
            sprite.SetSpriteName("second");
            return taken + " " + unchanged + " " + missing + " " + sprite.IsValid() + " " + sprite.GetAtlasSprite().x;
        }

        public static string PixelPerfectSprite()
        {
            UISpriteAtlas atlas = Atlas("Odd", MakeTexture(64, 64, Color.white), Record("odd", 0, 0, 31, 20));
            UISprite sprite = UIKitCases.Root("Sprite").AddComponent<UISprite>();
            sprite.SetAtlas(atlas);
            sprite.SetSpriteName("odd");
            sprite.MakePixelPerfect();
            return sprite.width + " x " + sprite.height + " " + UIKitCases.V(sprite.GetDrawRegion()) + " " + F(32f / 31f);
        }

        public static string SlicedMinimum()
        {
            UISpriteData r = Record("frame", 0, 0, 30, 30);
            r.borderLeft = 6;
            r.borderRight = 6;
            r.paddingLeft = 2;
            r.paddingRight = 2;
            UISpriteAtlas atlas = Atlas("Frames", MakeTexture(64, 64, Color.white), r);
            UISprite sprite = UIKitCases.Root("Frame").AddComponent<UISprite>();
            sprite.SetAtlas(atlas);
            sprite.fillKind = UISpriteFillKind.NineSlice;
            return sprite.GetMinWidth() + " " + sprite.GetSpriteName();
        }

        // An engine sprite as a rectangle packer leaves it: 64 x 64, its image
        // trimmed to 60 x 62 with margins 1 left and 2 below.
        public static string PackedSprite(Sprite sprite)
        {
            UISpriteAssetWidget w = UIKitCases.Root("Packed").AddComponent<UISpriteAssetWidget>();
            w.sprite = sprite;
            w.width = 64;
            w.height = 64;
            return "margins " + UIKitCases.V(w.GetTrimmedMargins()) + " region " + UIKitCases.V(w.GetDrawRegion());
        }

        public static string TextureRect()
        {
            UITextureWidget w = TextureWidget(MakeTexture(64, 32, Color.white), 32, 32);
            w.uvRect = new Rect(0.5f, 0f, 0.5f, 1f);
            w.border = new Vector4(8f, 0f, 8f, 0f);
            w.fillKind = UISpriteFillKind.NineSlice;
            new Fill(w);
            return F(w.innerUV.xMin * 64f) + "/64.." + F(w.innerUV.xMax * 64f) + "/64 outer " + F(w.outerUV.xMin) + ".." + F(w.outerUV.xMax);
        }

        // Flipbooks.

        static UISpriteAssetFlipbook player;
        static UISpriteAssetWidget played;

        // Four engine sprites named 0 to 3 played at the given speed on a
        // widget; loop as given.
        public static void BuildSpritePlayer(bool loop, int speed)
        {
            Texture2D t = MakeTexture(16, 4, Color.white);
            Sprite[] frames = new Sprite[4];
            for (int i = 0; i < 4; ++i)
            {
                frames[i] = Sprite.Create(t, new Rect(i * 4, 0f, 4f, 4f), new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshType.FullRect);
                frames[i].name = i.ToString();
            }
            GameObject go = UIKitCases.Root("Player");
            go.AddComponent<UIPanel>();
            played = UITools.CreateChild<UISpriteAssetWidget>(go);
            player = played.gameObject.AddComponent<UISpriteAssetFlipbook>();
            player.frames = frames;
            player.SetFramesPerSecond(speed);
            player.loop = loop;
        }

        public static void BuildLoopingPlayer() { BuildSpritePlayer(true, -10); }

        public static void BuildOneShotPlayer() { BuildSpritePlayer(false, 10); }

        public static string PlayerFrame()
        {
            Sprite shown = played.nextSprite != null ? played.nextSprite : played.GetSprite();
            return (shown != null ? shown.name : "-") + (player.IsPlaying() ? "" : " stopped");
        }

        public static string RestartPlayer()
        {
            player.Play();
            return PlayerFrame();
        }

        static UISprite flipSprite;
        static UISpriteFlipbook flipbook;

        public static void BuildFlipbook()
        {
            UISpriteAtlas atlas = Atlas("Walk", MakeTexture(64, 64, Color.white), Record("walk10", 0, 0, 8, 8), Record("walk01", 8, 0, 8, 8),
                                        Record("run01", 16, 0, 8, 8), Record("walk02", 24, 0, 8, 8));
            GameObject go = UIKitCases.Root("Walker");
            go.AddComponent<UIPanel>();
            flipSprite = UITools.CreateSprite(go, atlas, "walk01");
            flipbook = flipSprite.gameObject.AddComponent<UISpriteFlipbook>();
            flipbook.SetFramePrefix("walk");
            flipbook.SetFrameRate(30);
        }

        public static string FlipbookFrame() { return flipSprite.GetSpriteName() + "/" + flipbook.GetFrameCount(); }
    }
}
