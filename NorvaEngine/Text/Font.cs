// The script handle of a font. Dynamic fonts render the characters scripts
// request into their texture; a rebuilt texture calls the textureRebuilt
// subscribers, whose cached glyph rectangles are stale from then on.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Font : Object
    {
        public delegate void TextureRebuiltCallback();

        public Font() { Internal_CreateFont(this, null); }
        public Font(string name) { Internal_CreateFont(this, name); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateFont(Font self, string name);

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }

        public extern bool dynamic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int fontSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public event TextureRebuiltCallback textureRebuilt
        {
            add { m_TextureRebuiltCallback = (TextureRebuiltCallback)Delegate.Combine(m_TextureRebuiltCallback, value); }
            remove { m_TextureRebuiltCallback = (TextureRebuiltCallback)Delegate.Remove(m_TextureRebuiltCallback, value); }
        }

        // Replaces every subscriber; null removes them all.
        public TextureRebuiltCallback textureRebuiltCallback
        {
            get { return m_TextureRebuiltCallback; }
            set { m_TextureRebuiltCallback = value; }
        }

        TextureRebuiltCallback m_TextureRebuiltCallback;

        // Called by the engine once after a rebuild of this font's texture.
        void InvokeTextureRebuilt_Internal()
        {
            if (m_TextureRebuiltCallback != null)
                m_TextureRebuiltCallback();
        }

        public static int MaxVerticesForString(string str)
        {
            return str.Length * 4 + 4;
        }
    }
}
