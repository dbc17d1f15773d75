// What scripts read from downloads served by the loopback server: text in the
// response's charset, headers, textures, clips and form posts. The native side
// pumps the transfers between the start and the checks.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class DownloadScenarios
    {
        static Dictionary<string, WWW> s_Downloads = new Dictionary<string, WWW>();

        static string Server(string path)
        {
            return Environment.GetEnvironmentVariable("NORVA_TEST_SERVER") + path;
        }

        static string Typed(string contentType)
        {
            return Server("/typed/latin.txt?type=" + WWW.EscapeURL(contentType));
        }

        public static void StartDownloads()
        {
            s_Downloads.Clear();
            s_Downloads["png"] = new WWW(Server("/files/image.png"));
            s_Downloads["garbage"] = new WWW(Server("/files/latin.txt"));
            s_Downloads["latin"] = new WWW(Typed("text/plain; charset=\"iso-8859-1\""));
            s_Downloads["single"] = new WWW(Typed("text/plain; Charset='iso-8859-1'"));
            s_Downloads["cut"] = new WWW(Typed("text/plain; charset=\"iso-8859-1\"; format=flowed"));
            s_Downloads["unknown"] = new WWW(Typed("text/plain; charset=norva-unknown"));
            s_Downloads["headers"] = new WWW(Server("/headers/latin.txt"));
            s_Downloads["sound"] = new WWW(Server("/files/sound.wav"));
            s_Downloads["ogg"] = new WWW(Server("/files/sound.ogg"));
            WebForm form = new WebForm();
            form.AddField("pet name", "Rex & Co");
            form.AddField("age", 3);
            s_Downloads["form"] = new WWW(Server("/echo/form"), form);
            s_Downloads["empty"] = new WWW(Server("/echo/empty"), new byte[0]);

            // Nothing has arrived before the frames run.
            WWW png = s_Downloads["png"];
            Assert.IsFalse(png.isDone);
            Assert.AreEqual(0, png.bytes.Length);
            Assert.AreEqual(0, png.size);
            Assert.Throws<NorvaException>(() => { string text = png.text; });
            Assert.Throws<NorvaException>(() => { Dictionary<string, string> headers = png.responseHeaders; });
            Texture2D placeholder = png.texture;
            Assert.AreEqual(8, placeholder.width);
            Assert.AreEqual(8, placeholder.height);
            Assert.IsNull(png.oggVorbis);
        }

        public static void AllDone()
        {
            foreach (KeyValuePair<string, WWW> download in s_Downloads)
                Assert.IsTrue(download.Value.isDone, download.Key);
        }

        public static void TextFollowsTheCharset()
        {
            const string latin = "h\u00e9llo";
            foreach (KeyValuePair<string, WWW> download in s_Downloads)
                Assert.IsNull(download.Value.error, download.Key);
            Assert.AreEqual(latin, s_Downloads["latin"].text);
            Assert.AreEqual(latin, s_Downloads["single"].bodyText);
            // The closing quote stays before the cut at ';', so that name is unknown.
            Assert.AreEqual("h\ufffdllo", s_Downloads["cut"].text);
            Assert.AreEqual("h\ufffdllo", s_Downloads["unknown"].text);
            Assert.AreEqual("h\ufffdllo", s_Downloads["garbage"].text);
            Assert.AreEqual(new byte[] { 0x68, 0xe9, 0x6c, 0x6c, 0x6f }, s_Downloads["latin"].bytes);
        }

        public static void HeadersAreUpperCasedAndTheLaterWins()
        {
            Dictionary<string, string> headers = s_Downloads["headers"].responseHeaders;
            Assert.AreEqual("second", headers["X-TWICE"]);
            Assert.IsFalse(headers.ContainsKey("X-Twice"));
            Assert.IsFalse(headers.ContainsKey("STATUS"));
            Assert.AreEqual("text/plain; charset=\"iso-8859-1\"", s_Downloads["latin"].responseHeaders["CONTENT-TYPE"]);
        }

        // The image's rows, top first: red, green / blue, white at half alpha; the
        // texture's row 0 is the image's bottom row.
        public static void TexturesHoldTheImage()
        {
            WWW png = s_Downloads["png"];
            Texture2D texture = png.texture;
            Assert.AreEqual(2, texture.width);
            Assert.AreEqual(2, texture.height);
            Assert.AreEqual(new Color32(255, 0, 0, 255), (Color32)texture.GetPixel(0, 1));
            Assert.AreEqual(new Color32(0, 255, 0, 255), (Color32)texture.GetPixel(1, 1));
            Assert.AreEqual(new Color32(0, 0, 255, 255), (Color32)texture.GetPixel(0, 0));
            Assert.AreEqual(new Color32(255, 255, 255, 128), (Color32)texture.GetPixel(1, 0));
            Assert.Throws<NorvaException>(() => png.nonReadableTexture.GetPixel(0, 0));

            Texture2D target = new Texture2D(4, 4);
            png.LoadImageIntoTexture(target);
            Assert.AreEqual(2, target.width);
            Assert.AreEqual(new Color32(0, 255, 0, 255), (Color32)target.GetPixel(1, 1));
            Assert.Throws<NullReferenceException>(() => png.LoadImageIntoTexture(null));

            // Bytes that are no image leave the placeholder.
            Assert.AreEqual(8, s_Downloads["garbage"].texture.width);
        }

        public static void ClipsComeFromTheAudioModule()
        {
            AudioClip clip = s_Downloads["sound"].GetAudioClip(false, false, AudioType.WAV);
            Assert.IsNotNull(clip);
            Assert.IsTrue(clip.isReadyToPlay);
            Assert.AreEqual(4000, clip.samples);
            Assert.IsNull(s_Downloads["latin"].oggVorbis);
            AudioClip ogg = s_Downloads["ogg"].oggVorbis;
            Assert.IsNotNull(ogg);
            Assert.AreEqual("sound.ogg", ogg.name);
            Assert.AreEqual(4000, ogg.samples);
        }

        public static void FormsPostTheirFields()
        {
            Assert.AreEqual("POST\napplication/x-www-form-urlencoded\npet+name=Rex+%26+Co&age=3", s_Downloads["form"].text);
            Assert.AreEqual("GET\n\n", s_Downloads["empty"].text);
        }

        public static void DisposeAll()
        {
            foreach (KeyValuePair<string, WWW> download in s_Downloads)
                download.Value.Dispose();
            s_Downloads.Clear();
        }

        public static void CachedDownloadsGiveNoTextures()
        {
            WWW cached = WWW.LoadFromCacheOrDownload(Server("/files/image.png"), 1);
            Assert.IsNull(cached.texture);
            Assert.IsNull(cached.audioClip);
            cached.LoadImageIntoTexture(new Texture2D(2, 2));
            cached.Dispose();
        }

        public static void EscapingFollowsTheTranscoder()
        {
            Assert.IsNull(WWW.EscapeURL(null));
            Assert.AreEqual("", WWW.EscapeURL(""));
            Assert.IsNull(WWW.EscapeURL("x", null));
            Assert.AreEqual("a+b%26c%c3%a9", WWW.EscapeURL("a b&c\u00e9"));
            Assert.AreEqual("caf%e9", WWW.EscapeURL("caf\u00e9", Encoding.GetEncoding("iso-8859-1")));
            string plain = "no escapes";
            Assert.AreSame(plain, WWW.UnescapeURL(plain));
            Assert.AreEqual(" ", WWW.UnescapeURL("+"));
            Assert.AreEqual("a b&c\u00e9", WWW.UnescapeURL("a+b%26c%c3%a9"));
            Assert.AreEqual("100%", WWW.UnescapeURL("100%"));
            Assert.AreEqual("x%4", WWW.UnescapeURL("x%4"));
            Assert.AreEqual("?", WWW.UnescapeURL("%zz"));
            Assert.Throws<NullReferenceException>(() => WWW.UnescapeURL("%41", null));
            Assert.IsNull(WWW.UnescapeURL(null));
        }

        public static void NullHeaderValuesRaiseBeforeAnyTransfer()
        {
            Hashtable table = new Hashtable();
            table["X-Empty"] = null;
            Assert.Throws<NullReferenceException>(() => new WWW(Server("/files/latin.txt"), null, table));
            Dictionary<string, string> dictionary = new Dictionary<string, string>();
            dictionary["X-Empty"] = null;
            Assert.Throws<NullReferenceException>(() => new WWW(Server("/files/latin.txt"), null, dictionary));
            Assert.Throws<NullReferenceException>(() => new WWW(Server("/files/latin.txt"), (WebForm)null));
        }
    }
}
