// A web download: its progress, data and errors, and the asset bundle it carries.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace NorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        // The native download; the engine reads and writes it directly.
        internal IntPtr m_Ptr;

        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        public WWW(string url, byte[] postData)
        {
            InitWWW(url, postData, null);
        }

        public WWW(string url, byte[] postData, Hashtable headers)
        {
            InitWWW(url, postData, FlattenedHeadersFrom(headers));
        }

        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            InitWWW(url, postData, FlattenedHeadersFrom(headers));
        }

        public WWW(string url, WebForm form)
        {
            string[] flatHeaders = FlattenedHeadersFrom(form.headers);
            InitWWW(url, form.data, flatHeaders);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern WWW(string url, int version, uint crc);

        // The fixed ASCII pieces of encoded bodies.
        public static Encoding DefaultEncoding
        {
            get { return Encoding.ASCII; }
        }

        public static WWW LoadFromCacheOrDownload(string url, int version)
        {
            return LoadFromCacheOrDownload(url, version, 0);
        }

        public static WWW LoadFromCacheOrDownload(string url, int version, uint crc)
        {
            return new WWW(url, version, crc);
        }

        public static Texture2D GetTextureFromURL(string url)
        {
            return new WWW(url).texture;
        }

        public static string EscapeURL(string s)
        {
            return EscapeURL(s, Encoding.UTF8);
        }

        public static string EscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s == "")
                return "";
            if (e == null)
                return null;
            return WebTranscoder.UrlEncode(s, e);
        }

        public static string UnescapeURL(string s)
        {
            return UnescapeURL(s, Encoding.UTF8);
        }

        public static string UnescapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s.IndexOf('%') == -1 && s.IndexOf('+') == -1)
                return s;
            return WebTranscoder.UrlDecode(s, e);
        }

        static string[] FlattenedHeadersFrom(Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (DictionaryEntry entry in headers)
            {
                flat[i++] = entry.Key.ToString();
                flat[i++] = entry.Value.ToString();
            }
            return flat;
        }

        static string[] FlattenedHeadersFrom(Dictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (KeyValuePair<string, string> entry in headers)
            {
                flat[i++] = entry.Key.ToString();
                flat[i++] = entry.Value.ToString();
            }
            return flat;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool enforceWebSecurityRestrictions();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetURL(string url);

        internal extern string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new NorvaException(ScriptTexts.DownloadHeadersNotReady);
                return ParseResponseHeaders(responseHeadersString);
            }
        }

        // Names upper-cased, values as sent; a later equal name wins.
        static Dictionary<string, string> ParseResponseHeaders(string headerText)
        {
            if (headerText == null)
                throw new ArgumentException(ScriptTexts.ResponseHeadersMissing);
            Dictionary<string, string> result = new Dictionary<string, string>();
            StringReader reader = new StringReader(headerText);
            bool first = true;
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (first)
                {
                    first = false;
                    if (line.StartsWith(ScriptTexts.StatusLinePrefix))
                    {
                        result[ScriptTexts.StatusKey] = line;
                        continue;
                    }
                }
                int separator = line.IndexOf(": ");
                if (separator == -1)
                    continue;
                result[line.Substring(0, separator).ToUpper()] = line.Substring(separator + 2);
            }
            return result;
        }

        // The response's charset, or UTF-8 when it names none the class library knows.
        Encoding ChooseTextEncoding()
        {
            Dictionary<string, string> headers = responseHeaders;
            string contentType;
            if (!headers.TryGetValue(ScriptTexts.ContentTypeKey, out contentType))
                return Encoding.UTF8;
            int parameter = contentType.IndexOf(ScriptTexts.CharsetParameter, StringComparison.OrdinalIgnoreCase);
            if (parameter == -1)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', parameter);
            if (equals == -1)
                return Encoding.UTF8;
            string name = contentType.Substring(equals + 1).Trim().Trim('\'', '"').Trim();
            int semicolon = name.IndexOf(';');
            if (semicolon != -1)
                name = name.Substring(0, semicolon);
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (Exception)
            {
                Debug.Log(string.Format(ScriptTexts.UnsupportedCharset, name));
                return Encoding.UTF8;
            }
        }

        public string text
        {
            get
            {
                if (!isDone)
                    throw new NorvaException(ScriptTexts.DownloadTextNotReady);
                Encoding encoding = ChooseTextEncoding();
                return encoding.GetString(bytes, 0, bytes.Length);
            }
        }

        public string bodyText
        {
            get { return text; }
        }

        public Texture2D texture
        {
            get { return GetTexture(false); }
        }

        public Texture2D nonReadableTexture
        {
            get { return GetTexture(true); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetTexture(bool markNonReadable);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        public AudioClip audioClip
        {
            get { return GetAudioClip(true); }
        }

        public AudioClip GetAudioClip(bool threeD)
        {
            return GetAudioClip(threeD, false);
        }

        public AudioClip GetAudioClip(bool threeD, bool stream)
        {
            return GetAudioClip(threeD, stream, (AudioType)0);
        }

        public AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType)
        {
            return GetAudioClipInternal(threeD, stream, false, audioType);
        }

        public AudioClip compressedAudioClip
        {
            get { return GetCompressedAudioClip(true); }
        }

        public AudioClip GetCompressedAudioClip(bool threeD)
        {
            return GetCompressedAudioClip(threeD, (AudioType)0);
        }

        public AudioClip GetCompressedAudioClip(bool threeD, AudioType audioType)
        {
            return GetAudioClipInternal(threeD, false, true, audioType);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AudioClip GetAudioClipInternal(bool threeD, bool stream, bool compressed, AudioType audioType);

        public extern AudioClip oggVorbis
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int size
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float uploadProgress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int bytesDownloaded
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadNorvaWeb();

        public extern string url
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
