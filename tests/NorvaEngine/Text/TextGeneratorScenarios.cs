// The text generator and the font's rebuilt notification as scripts use them:
// the layout cache, the lists filled from the engine, the release of the
// engine's half, and the subscribers of a font texture rebuild.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the text test program.
    public static class TextTestNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LayoutCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveGenerators();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int QueuedGenerators();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseQueued();
    }

    public static class TextGeneratorScenarios
    {
        static TextGenerationSettings Settings(Font font)
        {
            TextGenerationSettings s = new TextGenerationSettings();
            s.font = font;
            s.color = new Color(0.5f, 1f, 1f, 1f);
            s.fontSize = 16;
            s.lineSpacing = 1f;
            s.richText = true;
            s.textAnchor = TextAnchor.UpperLeft;
            s.generationExtents = new Vector2(300f, 100f);
            s.pivot = new Vector2(0.5f, 0.5f);
            return s;
        }

        delegate void Change(ref TextGenerationSettings s);

        // Each change from the base settings, and whether it lays out again.
        public static void CacheSkipsEqualSettings(Font font)
        {
            var changes = new List<KeyValuePair<string, Change>>();
            var relayout = new List<bool>();
            Action<string, bool, Change> row = (name, again, change) =>
            {
                changes.Add(new KeyValuePair<string, Change>(name, change));
                relayout.Add(again);
            };
            row("colour within one byte", false, (ref TextGenerationSettings s) => s.color.r = 0.5001f);
            row("generateOutOfBounds alone", false, (ref TextGenerationSettings s) => s.generateOutOfBounds = true);
            row("line spacing within the tolerance", false, (ref TextGenerationSettings s) => s.lineSpacing = 1.0000001f);
            row("colour one byte apart", true, (ref TextGenerationSettings s) => s.color.r = 0.51f);
            row("font size", true, (ref TextGenerationSettings s) => s.fontSize = 17);
            row("line spacing", true, (ref TextGenerationSettings s) => s.lineSpacing = 1.1f);
            row("rich text", true, (ref TextGenerationSettings s) => s.richText = false);
            row("anchor", true, (ref TextGenerationSettings s) => s.textAnchor = TextAnchor.MiddleCenter);
            row("best-fit limit", true, (ref TextGenerationSettings s) => s.resizeTextMaxSize = 40);
            row("extents", true, (ref TextGenerationSettings s) => s.generationExtents.y = 101f);
            row("pivot", true, (ref TextGenerationSettings s) => s.pivot.x = 0f);
            row("horizontal overflow", true, (ref TextGenerationSettings s) => s.horizontalOverflow = 1);
            row("font", true, (ref TextGenerationSettings s) => s.font = null);
            for (int i = 0; i < changes.Count; ++i)
            {
                TextGenerator generator = new TextGenerator();
                TextGenerationSettings settings = Settings(font);
                Assert.IsTrue(generator.Populate("Hello world", settings));
                int before = TextTestNative.LayoutCount();
                Change change = changes[i].Value;
                change(ref settings);
                bool valid = generator.Populate("Hello world", settings);
                Assert.AreEqual(relayout[i] ? 1 : 0, TextTestNative.LayoutCount() - before, changes[i].Key);
                Assert.AreEqual(settings.font != null, valid, changes[i].Key);
                generator.Dispose();
            }
        }

        public static void TextAndInvalidateLayOutAgain(Font font)
        {
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = Settings(font);
            int before = TextTestNative.LayoutCount();
            generator.Populate("Hello", settings);
            generator.Populate("Hello", settings);
            Assert.AreEqual(1, TextTestNative.LayoutCount() - before);
            generator.Populate("Hello!", settings);
            Assert.AreEqual(2, TextTestNative.LayoutCount() - before);
            generator.Invalidate();
            generator.Populate("Hello!", settings);
            Assert.AreEqual(3, TextTestNative.LayoutCount() - before);
            // The preferred width keeps its own overflow settings as the last ones.
            generator.GetPreferredWidth("Hello!", settings);
            generator.Populate("Hello!", settings);
            Assert.AreEqual(5, TextTestNative.LayoutCount() - before);
            generator.Dispose();
        }

        // The owned lists are made once, filled on first read after a layout.
        public static void ListsFollowTheLastLayout(Font font)
        {
            TextGenerator generator = new TextGenerator();
            List<UIVertex> verts = (List<UIVertex>)generator.verts;
            Assert.AreEqual(204, verts.Capacity);
            Assert.AreEqual(51, ((List<UICharInfo>)generator.characters).Capacity);
            Assert.AreEqual(20, ((List<UILineInfo>)generator.lines).Capacity);
            Assert.AreEqual(0, generator.characterCountVisible);

            Assert.IsTrue(generator.Populate("ab cd\nef", Settings(font)));
            Assert.AreSame(verts, generator.verts);
            Assert.AreEqual(generator.vertexCount, generator.verts.Count);
            Assert.AreEqual(generator.characterCount, generator.characters.Count);
            Assert.AreEqual(9, generator.characterCount);
            Assert.AreEqual(2, generator.lineCount);
            Assert.AreEqual(2, generator.lines.Count);
            Assert.AreEqual(0, generator.lines[0].startCharIdx);
            Assert.AreEqual(6, generator.lines[1].startCharIdx);
            UIVertex[] array = generator.GetVerticesArray();
            Assert.AreEqual(generator.vertexCount, array.Length);
            for (int i = 0; i < array.Length; ++i)
                Assert.AreEqual(array[i].position, generator.verts[i].position);
            Assert.AreEqual(new Color32(128, 255, 255, 255), array[0].color);
            Assert.AreEqual(16, generator.fontSizeUsedForBestFit);
            Assert.AreEqual(new Rect(0, 0, 300, 100), generator.rectExtents);

            // A longer text: the same list objects, refilled.
            Assert.IsTrue(generator.Populate("a much longer line of text", Settings(font)));
            Assert.AreSame(verts, generator.verts);
            Assert.AreEqual(generator.vertexCount, verts.Count);
            Assert.AreEqual(generator.GetCharactersArray().Length, generator.characters.Count);

            // A failed layout reads as empty.
            TextGenerationSettings none = Settings(null);
            Assert.IsFalse(generator.Populate("ab", none));
            Assert.AreEqual(0, generator.vertexCount);
            Assert.AreEqual(0, generator.GetLinesArray().Length);
            generator.Dispose();
        }

        public static void MisuseRaises(Font font)
        {
            TextGenerator generator = new TextGenerator();
            ArgumentException e = Assert.Throws<ArgumentException>(() => generator.GetVertices(null));
            Assert.AreEqual("The results list cannot be null", e.Message);
            Assert.Throws<ArgumentException>(() => generator.GetCharacters(null));
            Assert.Throws<ArgumentException>(() => generator.GetLines(null));
            generator.Dispose();
            generator.Dispose();
            NullReferenceException n = Assert.Throws<NullReferenceException>(() => { int c = generator.vertexCount; });
            Assert.AreEqual("GetRef", n.Message);
            Assert.Throws<NullReferenceException>(() => generator.Populate("x", Settings(font)));
            Assert.Throws<NullReferenceException>(() => generator.GetLinesArray());
        }

        public static void StaticFontOverridesWarn(Font dynamicFont)
        {
            Font staticFont = new Font("Static");
            Assert.IsFalse(staticFont.dynamic);
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings s = Settings(staticFont);
            s.fontSize = 20;
            generator.Populate("a", s);
            s.resizeTextForBestFit = true;
            generator.Populate("a", s);
            generator.Dispose();
            Object.DestroyImmediate(staticFont);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void Abandon(int count, bool dispose)
        {
            for (int i = 0; i < count; ++i)
            {
                TextGenerator generator = new TextGenerator(4);
                if (dispose)
                    generator.Dispose();
            }
        }

        // Finalizers clear the pointer and leave the freeing to the main thread.
        public static void FinalizersQueueTheRelease()
        {
            TextTestNative.ReleaseQueued();
            int live = TextTestNative.LiveGenerators();
            Abandon(200, false);
            Assert.AreEqual(live + 200, TextTestNative.LiveGenerators());
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Assert.Greater(TextTestNative.QueuedGenerators(), 0, "some abandoned generators were finalized");
            Assert.AreEqual(live + 200, TextTestNative.LiveGenerators(), "the finalizer thread frees nothing");
            TextTestNative.ReleaseQueued();
            Assert.Less(TextTestNative.LiveGenerators(), live + 200, "the main thread frees them");
            Assert.GreaterOrEqual(TextTestNative.LiveGenerators(), live);
        }

        // Disposed, then finalized: one release only.
        public static void DisposedThenFinalizedReleasesOnce()
        {
            TextTestNative.ReleaseQueued();
            int live = TextTestNative.LiveGenerators();
            Abandon(200, true);
            Assert.AreEqual(live, TextTestNative.LiveGenerators());
            GC.Collect();
            GC.WaitForPendingFinalizers();
            TextTestNative.ReleaseQueued();
            Assert.AreEqual(live, TextTestNative.LiveGenerators());
        }

        // The font from the test program: dynamic, with a texture these
        // characters at 64 pixels overflow.
        public static void TwoSubscriptionsAreCalledTwice(Font font)
        {
            int calls = 0;
            Font.TextureRebuiltCallback count = delegate { ++calls; };
            font.textureRebuilt += count;
            font.textureRebuilt += count;
            string many = "";
            for (char c = 'A'; c <= 'z'; ++c)
                many += c;
            font.RequestCharactersInTexture(many, 64);
            Assert.AreEqual(2, calls);
            font.textureRebuilt -= count;
            Assert.AreEqual(1, font.textureRebuiltCallback.GetInvocationList().Length);
            font.textureRebuiltCallback = null;
            font.textureRebuilt -= count;
            Assert.IsNull(font.textureRebuiltCallback);
        }

        public static void FontHelpers()
        {
            Assert.AreEqual(4, Font.MaxVerticesForString(""));
            Assert.AreEqual(16, Font.MaxVerticesForString("abc"));
            Assert.Throws<NullReferenceException>(() => Font.MaxVerticesForString(null));
            Assert.AreEqual("Named", new Font("Named").name);
            Assert.AreEqual("", new Font().name);
        }
    }
}
