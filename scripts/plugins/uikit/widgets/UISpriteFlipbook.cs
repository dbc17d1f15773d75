// Plays the atlas sprites whose names start with a prefix, in name order, on
// the object's atlas sprite at a fixed frame rate on the kit's clock.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UISpriteFlipbook : MonoBehaviour
{
    public string framePrefix = "";
    [NonSerialized] public UISprite cachedSprite;
    [NonSerialized] public List<string> frameNames = new List<string>();
    public int frameRate = 30;
    public bool looping = true;
    public bool pixelSnap = true;
    [NonSerialized] public float elapsed;
    [NonSerialized] public int frameIndex;
    [NonSerialized] public bool playing = true;

    public int GetFrameCount() { return frameNames.Count; }

    public int GetFrameRate() { return frameRate; }

    public void SetFrameRate(int value) { frameRate = value; }

    public string GetFramePrefix() { return framePrefix; }

    public void SetFramePrefix(string value)
    {
        if (framePrefix != value)
        {
            framePrefix = value;
            RebuildFrameList();
        }
    }

    public bool GetLooping() { return looping; }

    public void SetLooping(bool value) { looping = value; }

    public bool IsPlaying() { return playing; }

    public void Play() { playing = true; }

    public void Pause() { playing = false; }

    public void RebuildFrameList()
    {
        if (cachedSprite == null)
            cachedSprite = GetComponent<UISprite>();
        frameNames.Clear();
        if (cachedSprite != null && cachedSprite.GetAtlas() != null)
        {
            List<UISpriteData> sprites = cachedSprite.GetAtlas().GetSpriteList();
            for (int i = 0; i < sprites.Count; ++i)
            {
                string name = sprites[i].name;
                if (string.IsNullOrEmpty(framePrefix) || name.StartsWith(framePrefix))
                    frameNames.Add(name);
            }
        }
        frameNames.Sort();
    }

    public void ResetToBeginning()
    {
        playing = true;
        frameIndex = 0;
        if (cachedSprite != null && frameNames.Count > 0)
            ShowFrame();
    }

    void ShowFrame()
    {
        cachedSprite.SetSpriteName(frameNames[frameIndex]);
        if (pixelSnap)
            cachedSprite.MakePixelPerfect();
    }

    public virtual void Start() { RebuildFrameList(); }

    public virtual void Update()
    {
        if (!playing || frameNames.Count <= 1 || !Application.isPlaying || frameRate <= 0)
            return;
        elapsed += UIClock.DeltaTime();
        float rate = 1f / frameRate;
        if (rate >= elapsed)
            return;
        elapsed = rate > 0f ? elapsed - rate : 0f;
        if (++frameIndex >= frameNames.Count)
        {
            frameIndex = 0;
            playing = looping;
        }
        if (playing && cachedSprite != null)
            ShowFrame();
    }
}
