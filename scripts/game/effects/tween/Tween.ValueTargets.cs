// Target generation of the tweens that move no transform: bare numeric values
// (reported to the onstep callback only) with their apply steps, colours,
// audio levels and one-shot sounds.
using System;
using NorvaEngine;

public partial class Tween
{
    void GenerateNumericScalar()
    {
        floats = new float[3];
        floats[0] = (float)args["origin"];
        floats[1] = (float)args["goal"];
        ApplyRate(Math.Abs(floats[1] - floats[0]));
    }

    void GenerateNumericPair()
    {
        vec2s = new Vector2[3];
        vec2s[0] = (Vector2)args["origin"];
        vec2s[1] = (Vector2)args["goal"];
        ApplyRate(Vector3.Distance(new Vector3(vec2s[0].x, vec2s[0].y, 0f), new Vector3(vec2s[1].x, vec2s[1].y, 0f)));
    }

    void GenerateNumericTriple()
    {
        vec3s = new Vector3[3];
        vec3s[0] = (Vector3)args["origin"];
        vec3s[1] = (Vector3)args["goal"];
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    void GenerateNumericTint()
    {
        colors = new Color[1, 3];
        colors[0, 0] = (Color)args["origin"];
        colors[0, 1] = (Color)args["goal"];
    }

    void GenerateNumericArea()
    {
        rects = new Rect[3];
        rects[0] = (Rect)args["origin"];
        rects[1] = (Rect)args["goal"];
    }

    void ApplyNumericScalar()
    {
        floats[2] = easingFn(floats[0], floats[1], progress);
        args["onsteparg"] = floats[2];
        // At the end of a pass the report is exactly the end value.
        if (progress == 1f)
            args["onsteparg"] = floats[1];
    }

    void ApplyNumericPair()
    {
        vec2s[2].x = easingFn(vec2s[0].x, vec2s[1].x, progress);
        vec2s[2].y = easingFn(vec2s[0].y, vec2s[1].y, progress);
        args["onsteparg"] = vec2s[2];
        if (progress == 1f)
            args["onsteparg"] = vec2s[1];
    }

    void ApplyNumericTriple()
    {
        vec3s[2] = EaseVector(vec3s[0], vec3s[1]);
        args["onsteparg"] = vec3s[2];
        if (progress == 1f)
            args["onsteparg"] = vec3s[1];
    }

    void ApplyNumericTint()
    {
        colors[0, 2].r = easingFn(colors[0, 0].r, colors[0, 1].r, progress);
        colors[0, 2].g = easingFn(colors[0, 0].g, colors[0, 1].g, progress);
        colors[0, 2].b = easingFn(colors[0, 0].b, colors[0, 1].b, progress);
        colors[0, 2].a = easingFn(colors[0, 0].a, colors[0, 1].a, progress);
        args["onsteparg"] = colors[0, 2];
        if (progress == 1f)
            args["onsteparg"] = colors[0, 1];
    }

    void ApplyNumericArea()
    {
        float x = easingFn(rects[0].x, rects[1].x, progress);
        float y = easingFn(rects[0].y, rects[1].y, progress);
        float width = easingFn(rects[0].width, rects[1].width, progress);
        float height = easingFn(rects[0].height, rects[1].height, progress);
        rects[2] = new Rect(x, y, width, height);
        args["onsteparg"] = rects[2];
        if (progress == 1f)
            args["onsteparg"] = rects[1];
    }

    // One row per colour target: the GUI texture, the GUI text, each material
    // of the renderer, or the light; a single transparent black row without one.
    void GenerateTint()
    {
        if (GetComponent(typeof(GUITexture)))
        {
            colors = new Color[1, 3];
            colors[0, 0] = colors[0, 1] = guiTexture.color;
        }
        else if (GetComponent(typeof(GUIText)))
        {
            colors = new Color[1, 3];
            colors[0, 0] = colors[0, 1] = guiText.material.color;
        }
        else if (renderer)
        {
            string property = ColorSlotName(colorSlot);
            int rows = renderer.materials.Length;
            colors = new Color[rows, 3];
            for (int k = 0; k < rows; k++)
                colors[k, 0] = colors[k, 1] = renderer.materials[k].GetColor(property);
        }
        else if (light)
        {
            colors = new Color[1, 3];
            colors[0, 0] = colors[0, 1] = light.color;
        }
        else
            colors = new Color[1, 3];

        // Channels without a key keep each row's own value.
        for (int k = 0; k < colors.GetLength(0); k++)
        {
            colors[k, 1] = TintOf(args, colors[k, 1]);
            if (args.Contains("magnitude"))
                colors[k, 1].a = (float)args["magnitude"];
            else if (args.Contains("opacity"))
                colors[k, 1].a = (float)args["opacity"];
        }
    }

    bool GenerateSound()
    {
        vec2s = new Vector2[3];
        soundSource = SoundSourceOf(gameObject, args);
        if (soundSource == null)
        {
            Debug.LogError(TweenTexts.NoAudioSource);
            Retire();
            return false;
        }
        vec2s[0] = new Vector2(soundSource.volume, soundSource.pitch);
        vec2s[1] = LevelsOf(args, vec2s[0]);
        return true;
    }

    // The pass lasts as long as the clip plays at the source's pitch; without a
    // clip the duration stays as given and nothing plays.
    void GenerateOneShot()
    {
        soundSource = SoundSourceOf(gameObject, args);
        if (soundSource == null)
        {
            soundSource = (AudioSource)gameObject.AddComponent(typeof(AudioSource));
            soundSource.playOnAwake = false;
        }
        AudioClip clip = (AudioClip)args["soundclip"];
        soundSource.clip = clip;
        if (args.Contains("tone"))
            soundSource.pitch = (float)args["tone"];
        if (args.Contains("loudness"))
            soundSource.volume = (float)args["loudness"];
        if (clip != null)
            duration = (float)((double)clip.length / (double)soundSource.pitch);
    }
}
