// The kit's own texts in one place: shader names and their fragments, shader
// property names, preference keys, layer and object names and the messages the
// kit logs. Tests and the kit's shaders use the same values.
public static class UIKitTexts
{
    // Shaders: the batch's default, the renamed fragment, the clipping variants'
    // prefix (exactly 7 characters), separator and legacy one-level suffix.
    public const string DefaultShader = "UIKit/Plain";
    public const string PremultipliedShader = "UIKit/Premultiplied";
    public const string PremultipliedMarker = "Premultiplied";
    public const string OldShaderFragment = "UIKit/Old ";
    public const string NewShaderFragment = "UIKit/";
    public const string ClipShaderPrefix = "Hidden/";
    public const string ClipShaderSeparator = " ";
    public const string LegacyClipSuffix = " (SoftClip)";
    public const string LegacyClipSharpness = "_ClipSharpness";
    public static readonly string[] ClipRangeProperties = { "_ClipRange0", "_ClipRange1", "_ClipRange2", "_ClipRange3" };
    public static readonly string[] ClipArgsProperties = { "_ClipArgs0", "_ClipArgs1", "_ClipArgs2", "_ClipArgs3" };

    // Draw batches.
    public const string DefaultMeshName = "UIKit batch";
    public const string InvalidBatchFill = "UIDrawBatch: the filled lists disagree or hold no whole quads: ";
    public const string BatchTooLarge = "UIDrawBatch: a batch holds at most 64999 vertices, not ";
    public const string MissingClipShaderBefore = ": no clipping shader for ";
    public const string MissingClipShaderAfter = " soft-clipping panel(s); the batch draws unclipped";
    public const string RotatedClipPanel = "UIDrawBatch: a soft-clipping panel is rotated about x or y; only its z rotation clips";

    // Widgets.
    public const string NoShaderOnWidget = " takes no shader: set it on the material";
    public const string NoTextureOnWidget = " takes no texture: set it on the material";
    public const string NoMaterialOnWidget = " takes no material";
    public const string WidgetLayerChanged = "UIWidget: the widget is on another layer than its panel and moves to the panel's layer";

    // Hooks.
    public const string HookHash = "UIEventHook";
    public const string HookNoMethod = "[no method]";
    public const string HookRawCallback = "[delegate]";
    public const string HookNoList = "UIEventHook: no list to add the hook to";
    public const string HookMethodNotFoundBefore = "UIEventHook: no handler \"";
    public const string HookMethodNotFoundAfter = "\" registered for ";
    public const string HookMethodHasResultBefore = "UIEventHook: ";
    public const string HookMethodHasResultAfter = " returns a value and cannot be a hook: ";
    public const string HookCallFailed = "UIEventHook: the call of ";
    public const string HookCallOn = ".";
    public const string HookCallSeparator = " failed: ";
    public const string HookExpected = "\n  expected: ";
    public const string HookSupplied = "\n  supplied: ";
    public const string HookNone = "(none)";
    public const string HookListSeparator = ", ";
    public const string HookCallEnd = "";
    public const string CallbackThrew = "UIKit: a callback threw: ";

    // Tools.
    public const string PathSeparator = "/";
    public const string KitClassPrefix = "UI";
    public const string EngineNamespacePrefix = "NorvaEngine.";
    public const string NoObject = "(null)";
    public const string UnsafeFileName = "UITools: refused the file name ";
    public const string SoundVolumeKey = "UIKit.SoundVolume";
    public const string FirstUILayer = "UI";
    public const string SecondUILayer = "GUI";
    public const string RootName = "UI Root";
    public const string Root3DName = "UI Root (3D)";
    public const string NoLayerForRoot = "UITools: no layer named \"UI\" or \"GUI\" for a new UI root; no camera mask changes";
    public const string StartMessage = "Start";
    public const string UpdateMessage = "Update";
    public const string LateUpdateMessage = "LateUpdate";
    public const string BinarySeparator = " ";
    public const string NoCameraForLayer = "UIMath: no camera draws layer ";

    // Atlases, sprites and fonts. A shader whose name holds the packed marker
    // draws a bitmap font packed into separate colour channels.
    public const string DefaultSpriteName = "Sprite";
    public const string PackedFontMarker = "Packed";

    // Text markup: the style-on and style-off tags of bold, italic, underline
    // and strike-through (in that order), the two script tags and the three
    // closing tags (subscript, superscript, link).
    public static readonly string[] StyleOnTags = { "[b]", "[i]", "[u]", "[s]" };
    public static readonly string[] StyleOffTags = { "[/b]", "[/i]", "[/u]", "[/s]" };
    public static readonly string[] ScriptTags = { "[sub]", "[sup]" };
    public static readonly string[] ClosingTags = { "[/sub]", "[/sup]", "[/url]" };
    public const string LinkOpening = "[url=";
    public const char LinkClosingBracket = ']';
    public const string LinkClosing = "[/url]";

    // Text layout: the text that stands in for an empty one, the probes that
    // place a dynamic font's glyphs in the line, and the characters that end a
    // word for the label's word queries.
    public const string EmptyTextPlaceholder = " ";
    public const string BaselineProbe = "(o)";
    public const string BaselineFallbackProbe = "A";
    public const char BaselineProbeCharacter = ')';
    public const char BaselineFallbackCharacter = 'A';
    public const string WordEndingCharacters = " \n,.";

    // UI messages, sent by name: a receiver's handler bears the message's name.
    public const string HoverMessage = "UiHover";
    public const string PressMessage = "UiPress";
    public const string ClickMessage = "UiClick";
    public const string DoubleClickMessage = "UiDoubleClick";
    public const string SelectMessage = "UiSelect";
    public const string DragMessage = "UiDrag";
    public const string DragStartMessage = "UiDragStart";
    public const string DragOverMessage = "UiDragOver";
    public const string DragOutMessage = "UiDragOut";
    public const string DragEndMessage = "UiDragEnd";
    public const string DropMessage = "UiDrop";
    public const string ScrollMessage = "UiScroll";
    public const string KeyMessage = "UiKey";
    public const string TooltipMessage = "UiTooltip";
    public const string ScreenResizedMessage = "UiScreenResized";
    public const string LanguageChangedMessage = "UiLanguageChanged";
    public const string SignalMessage = "UiSignal";

    // The event camera's input axes, as the engine's input manager names them.
    public const string ScrollAxis = "Mouse ScrollWheel";
    public const string VerticalAxis = "Vertical";
    public const string HorizontalAxis = "Horizontal";

    // Localization and its byte reader: the preference key of the language,
    // the language without one, the table asset, the title of its key column,
    // the suffix tried before a plain key, the duplicate-key error; the key =
    // value assets' comment prefix, and the escape the readers turn into a
    // line break.
    public const string LanguageKey = "UIKit.Language";
    public const string DefaultLanguage = "English";
    public const string LocalizationAsset = "Localization";
    public const string KeyColumnTitle = "KEY";
    public const string TouchKeySuffix = " (touch)";
    public const string DuplicateKeyBefore = "UILocalization: the key \"";
    public const string DuplicateKeyAfter = "\" is in the table twice; the first row is kept";
    public const string CommentPrefix = "//";
    public const string LineBreakEscape = "\\n";
    public const string LineBreak = "\n";

    // Debug log: its object, the separator of logged objects, the hit line's
    // prefix and what is left out of the hit's path.
    public const string DebugLogObjectName = "UIKit Debug Log";
    public const string DebugLogSeparator = ", ";
    public const string DebugLogHitPrefix = "Under the pointer: ";
    public const string DebugLogPathRemoved = "(Clone)";

    // Text input: the justified-label warning, the text a hidden keyboard
    // holds, the markers the number and name rules test, the password masks
    // (the second for bitmap fonts without '*'), the caret and selection
    // widgets' names, and the two texts swapped on platform 22.
    public const string JustifiedInputLabel = "UITextInput: a justified label cannot be edited; it is aligned left";
    public const string HiddenKeyboardText = "|";
    public const string MinusMarker = "-";
    public const string PointMarker = ".";
    public const string ApostropheMarker = "'";
    public const string PasswordMask = "*";
    public const string PasswordMaskFallback = "x";
    public const string CaretName = "Caret";
    public const string SelectionName = "Selection";
    public const string Platform22Before = "\u2019";
    public const string Platform22After = "'";

    // Tweens.
    public const string NoAudioSourceForTween = "UIVolumeTween: no audio source on the object or its children";

    // Screen root, camera preset.
    public const string SizerUnderRoot = "UIScreenRoot: an orthographic camera sizer under a screen root is switched off; the root scales the UI";
    public const string BroadcastNoArgument = "UIScreenRoot: a broadcast with an argument needs one";
    public const string CameraPresetTag = "Untagged";
}
