// Every text the tween engine writes to the log, and the overlay's name: one
// table, so that tests and log readers quote the same words the code uses.
public static class TweenTexts
{
    // MakeArgs received an odd number of elements.
    public const string UnbalancedPairs = "Tween: the argument list must hold key and value pairs; an odd number of elements was given.";
    // An enumeration setting named no member; {0} is the setting's key.
    public const string UnknownSetting = "Tween: \"{0}\" names no member of its setting; the default is used.";
    // A callback value that is not a message name.
    public const string CallbackNotAName = "Tween: callbacks are given by method name (a string); the tween is removed.";
    // A sound tween, sound-from operation or audio nudge found no audio source.
    public const string NoAudioSource = "Tween: the object has no AudioSource and none was given under \"soundsource\".";
    // A route travel needs a curve through at least two points.
    public const string RouteTooShort = "Tween: a route needs at least two points.";
    // A face tween or a facing nudge without "facetarget".
    public const string NoFaceTarget = "Tween: facing needs a \"facetarget\" (a point or a transform).";
    // NumericTo without one of its three keys.
    public const string NumericKeysMissing = "Tween: NumericTo needs \"onstep\", \"origin\" and \"goal\".";
    // NumericTo with an origin of a type it cannot animate.
    public const string NumericTypeUnsupported = "Tween: NumericTo animates a float, Vector2, Vector3, Rect or Color only.";
    // The fade operations while no overlay exists.
    public const string NoFadeOverlay = "Tween: there is no fade overlay; AddFadeOverlay makes one.";
    // The handle drawing mode draws nothing: one line per segment or sample.
    public const string HandleLines = "Tween: lines can only be drawn as handles in the editor.";
    public const string HandleCurves = "Tween: curves can only be drawn as handles in the editor.";

    // The screen fade overlay object.
    public const string FadeOverlayName = "Tween Fade Overlay";
}
