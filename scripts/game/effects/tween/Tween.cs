// The tween component: one instance animates one property family of its game
// object over a pass, with an easing curve, a start delay, loops and callbacks
// by message name. This file holds its fields and its life under the engine's
// messages and coroutines; the argument table, curves, apply steps, targets and
// the static operations are the other Tween.*.cs files.
using System.Collections;
using NorvaEngine;

public partial class Tween : MonoBehaviour
{
    public delegate float EasingFn(float start, float end, float fraction);
    public delegate void ApplyFn();

    public enum Easing
    {
        QuadIn, QuadOut, QuadInOut, CubicIn, CubicOut, CubicInOut, QuartIn, QuartOut, QuartInOut,
        QuintIn, QuintOut, QuintInOut, SineIn, SineOut, SineInOut, ExpoIn, ExpoOut, ExpoInOut,
        CircIn, CircOut, CircInOut, Linear, Spring, BounceIn, BounceOut, BounceInOut,
        BackIn, BackOut, BackInOut, ElasticIn, ElasticOut, ElasticInOut,
        // No curve: the kick tweens use their own damped wave.
        Kick,
    }

    public enum LoopMode
    {
        None,
        Restart,
        Alternate,
    }

    // Each member names a material colour property of the game's shaders.
    public enum ColorSlot
    {
        _Color,
        _TintColor,
        _SpecColor,
        _Emission,
        _ReflectColor,
    }

    // Argument tables of launched tweens, newest first.
    public static ArrayList Registry;
    public static GameObject FadeOverlay;

    public string tweenId;
    public string kind;
    public string variant;
    public string label;
    public Hashtable args;
    public EasingFn easingFn;
    public ApplyFn applyFn;
    public AudioSource soundSource;
    public Vector3[] vec3s;
    public Vector2[] vec2s;
    public Color[,] colors;
    public float[] floats;
    public Rect[] rects;
    public TweenSpline route;
    public int easing;
    public float duration;
    public float startDelay;
    public int loopMode;
    public bool running;
    public bool paused;
    public float elapsed;
    public float progress;
    public float delayStartedAt;
    public bool useLocal;
    public bool looping;
    public bool reversed;
    public bool resumeAfterDelay;
    public bool hasBody;
    public int space;
    public Vector3 bodyPosBefore;
    public Vector3 bodyPosAfter;
    public int colorSlot;
    public float lastRealTime;
    public bool unscaledTime;

    // A component keeps its object: the apply steps ask the engine for the transform once.
    Transform ownTransform;

    static Tween() { Registry = new ArrayList(); }

    // The engine delivers this before its add-component call returns, so the
    // newest table of this object is the one Spawn just inserted.
    void Awake()
    {
        ownTransform = transform;
        LoadArgs();
        lastRealTime = Time.realtimeSinceStartup;
    }

    IEnumerator Start()
    {
        if (startDelay > 0f)
            yield return StartCoroutine("WaitStartDelay");
        BeginPass();
    }

    void Update()
    {
        if (running && !hasBody)
            Drive();
    }

    // Tweens of objects with a rigid body advance in the fixed step only.
    void FixedUpdate()
    {
        if (running && hasBody)
            Drive();
    }

    void LateUpdate()
    {
        if (running && args.Contains("facetarget") && (kind == "travel" || kind == "jitter" || kind == "kick"))
            NudgeFacing(gameObject, args);
    }

    void OnEnable()
    {
        if (!paused)
            return;
        paused = false;
        // The pause operations shortened the delay by the part already waited.
        if (startDelay > 0f)
        {
            resumeAfterDelay = true;
            ResumeStartDelay();
        }
    }

    void OnDisable() { }

    // However the component goes (retired, a failed callback, its object
    // destroyed), the registry never keeps its table.
    void OnDestroy()
    {
        if (args != null)
            Registry.Remove(args);
    }

    public void ResumeStartDelay() { StartCoroutine("WaitStartDelay"); }

    IEnumerator WaitStartDelay()
    {
        delayStartedAt = Time.time;
        yield return new WaitForSeconds(startDelay);
        if (resumeAfterDelay)
        {
            resumeAfterDelay = false;
            BeginPass();
        }
    }

    IEnumerator RestartAfterDelay()
    {
        if (startDelay > 0f)
        {
            delayStartedAt = Time.time;
            yield return new WaitForSeconds(startDelay);
        }
        looping = true;
        BeginPass();
    }

    void BeginPass()
    {
        Notify("onbegin", "onbeginowner", "onbeginarg");
        if (!looping)
        {
            ResolveConflicts();
            if (!GenerateTargets())
                return;
        }
        if (kind == "oneshot" && soundSource.clip != null)
            soundSource.PlayOneShot(soundSource.clip);
        // Also when the conflict check retired this tween: it is destroyed at the end of the frame.
        running = true;
    }

    void Drive()
    {
        if (!reversed)
        {
            if (progress < 1f)
                StepPass();
            else
                FinishPass();
        }
        else if (progress > 0f)
            StepPass();
        else
            FinishPass();
    }

    // The values applied belong to the progress reached by the previous update.
    void StepPass()
    {
        applyFn();
        Notify("onstep", "onstepowner", "onsteparg");
        AdvanceClock();
    }

    void AdvanceClock()
    {
        if (unscaledTime)
            elapsed += Time.realtimeSinceStartup - lastRealTime;
        else
            elapsed += Time.deltaTime;
        progress = reversed ? 1f - elapsed / duration : elapsed / duration;
        lastRealTime = Time.realtimeSinceStartup;
    }

    void FinishPass()
    {
        running = false;
        // Not a number is not greater: it snaps to 0.
        progress = progress > 0.5f ? 1f : 0f;
        applyFn();
        if (kind == "numeric")
            Notify("onstep", "onstepowner", "onsteparg");
        if (loopMode == (int)LoopMode.None)
            Retire();
        else
            HandleLoop();
        Notify("onfinish", "onfinishowner", "onfinisharg");
    }

    void HandleLoop()
    {
        if (loopMode == (int)LoopMode.Restart)
        {
            progress = 0f;
            elapsed = 0f;
            applyFn();
            StartCoroutine("RestartAfterDelay");
        }
        else if (loopMode == (int)LoopMode.Alternate)
        {
            // The snapped progress already is the new leg's starting value.
            reversed = !reversed;
            elapsed = 0f;
            StartCoroutine("RestartAfterDelay");
        }
    }

    void Notify(string key, string ownerKey, string argumentKey)
    {
        if (!args.Contains(key) || args.Contains("childtween"))
            return;
        GameObject receiver = args.Contains(ownerKey) ? (GameObject)args[ownerKey] : gameObject;
        string message = args[key] as string;
        if (message != null)
        {
            receiver.SendMessage(message, args[argumentKey], SendMessageOptions.DontRequireReceiver);
            return;
        }
        Debug.LogError(TweenTexts.CallbackNotAName);
        Destroy(this);
    }

    // First pass only: an identical tween already running makes this one
    // retire; a running one of the same kind and variant that differs gives way.
    void ResolveConflicts()
    {
        Component[] tweens = GetComponents(typeof(Tween));
        for (int i = 0; i < tweens.Length; i++)
        {
            Tween other = (Tween)tweens[i];
            if (other.kind == "numeric")
                return;
            if (!other.running || other.kind != kind)
                continue;
            if (other.variant != variant)
                return;
            if (other.args.Count != args.Count)
            {
                other.Retire();
                return;
            }
            foreach (DictionaryEntry entry in args)
            {
                if (!other.args.Contains(entry.Key))
                {
                    other.Retire();
                    return;
                }
                if (!object.Equals(other.args[entry.Key], entry.Value) && (string)entry.Key != "tweenid")
                {
                    other.Retire();
                    return;
                }
            }
            Retire();
        }
    }
}
