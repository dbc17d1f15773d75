// Plays engine sprites frame by frame on the object's engine sprite renderer
// or, without one, on its engine-sprite widget: a fixed number of frames per
// second, backwards for a negative speed, looping or once, on the kit's
// unscaled clock or the game's time. Enabled means playing.
using System;
using NorvaEngine;

public class UISpriteAssetFlipbook : MonoBehaviour
{
    public Sprite[] frames;
    [NonSerialized] public SpriteRenderer spriteRenderer;
    [NonSerialized] public UISpriteAssetWidget spriteWidget;
    public int framesPerSecond = 20;
    public bool realTime = true;
    public bool loop = true;
    public int frameIndex;
    [NonSerialized] public float nextFrameTime;

    public bool IsPlaying() { return enabled; }

    public int GetFramesPerSecond() { return framesPerSecond; }

    public void SetFramesPerSecond(int value) { framesPerSecond = value; }

    float Now() { return realTime ? UIClock.Time() : Time.time; }

    bool HasFrames() { return frames != null && frames.Length != 0; }

    public void Play()
    {
        if (!HasFrames())
            return;
        if (!enabled && !loop)
        {
            int next = framesPerSecond >= 1 ? frameIndex + 1 : frameIndex - 1;
            if (next < 0 || next >= frames.Length)
                frameIndex = framesPerSecond < 0 ? frames.Length - 1 : 0;
        }
        enabled = true;
        ShowFrame();
    }

    public void Pause() { enabled = false; }

    public void ResetToBeginning()
    {
        frameIndex = framesPerSecond < 0 && HasFrames() ? frames.Length - 1 : 0;
        ShowFrame();
    }

    void Start() { Play(); }

    void Update()
    {
        if (!HasFrames())
        {
            enabled = false;
            return;
        }
        if (framesPerSecond == 0)
            return;
        float t = Now();
        if (nextFrameTime >= t)
            return;
        nextFrameTime = t;
        int next = framesPerSecond > 0 ? frameIndex + 1 : frameIndex - 1;
        if (!loop && (next < 0 || next >= frames.Length))
        {
            enabled = false;
            return;
        }
        frameIndex = UIMath.WrapIndex(next, frames.Length);
        ShowFrame();
    }

    void ShowFrame()
    {
        if (!HasFrames())
            return;
        if (spriteRenderer == null && spriteWidget == null)
        {
            spriteRenderer = GetComponent<SpriteRenderer>();
            spriteWidget = GetComponent<UISpriteAssetWidget>();
            if (spriteRenderer == null && spriteWidget == null)
            {
                enabled = false;
                return;
            }
        }
        if (framesPerSecond != 0)
            nextFrameTime = Now() + Mathf.Abs(1f / framesPerSecond);
        if (spriteRenderer != null)
            spriteRenderer.sprite = frames[frameIndex];
        else
            spriteWidget.nextSprite = frames[frameIndex];
    }
}
