// The UI kit's animation player, tooltip box and debug log in the real
// engine: a legacy animation built from a script clip, a tooltip of a label
// and a background under an orthographic camera of one unit per pixel, and
// the log's lines, read back as texts the native test compares with values
// worked out from the rules.
using System.Collections.Generic;
using System.Text;
using NorvaEngine;

namespace UIKitTests
{
    public static class UIKitMotionCases
    {
        static string F(float v) { return UIKitCases.F(v); }

        static string Take()
        {
            string text = string.Join(" ", EventRecorder.log.ToArray());
            EventRecorder.log.Clear();
            return text;
        }

        // Animation player: "Animated" slides its x from 0 to 10 in one second
        // with the clip "slide"; "Listener" records the finish message.
        static Animation animated;
        static UIAnimationPlayer animationPlayer;

        public static void BuildAnimated()
        {
            EventRecorder.log.Clear();
            GameObject go = UIKitCases.Root("Animated");
            animated = go.AddComponent<Animation>();
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x",
                          new AnimationCurve(new Keyframe(0f, 0f, 10f, 10f), new Keyframe(1f, 10f, 10f, 10f)));
            animated.AddClip(clip, "slide");
            UIKitCases.Root("Listener").AddComponent<EventRecorder>();
            animationPlayer = null;
        }

        // "direction activation deactivation notify": notify is "callback" (a
        // finished callback, with the listener's message set as well, which the
        // player's start drops), "message" (only the listener's message) or
        // "none".
        public static string PlayAnimated(string arguments)
        {
            string[] a = arguments.Split(' ');
            UIAnimationPlayer player = UIAnimationPlayer.Play(animated, "slide", (UIPlayDirection)int.Parse(a[0]),
                                                              (UIActivationRule)int.Parse(a[1]), (UIDeactivationRule)int.Parse(a[2]));
            if (player == null)
                return "null";
            animationPlayer = player;
            if (a[3] == "callback")
                UIEventHook.Add(player.finishedCallbacks, () => EventRecorder.log.Add("finished"));
            if (a[3] != "none")
            {
                player.finishReceiver = GameObject.Find("Listener");
                player.finishMessage = "AnimationDone";
            }
            return Animated();
        }

        // x, whether the player still runs and reports playing, whether the
        // object is active, then what was notified since the last call.
        public static string Animated()
        {
            GameObject go = animated.gameObject;
            string text = F(go.transform.localPosition.x) + " " + (animationPlayer.enabled ? "on" : "off") + " " +
                          (animationPlayer.IsPlaying() ? "playing" : "ended") + (go.activeSelf ? "" : " inactive");
            string notes = Take();
            return notes.Length > 0 ? text + " | " + notes : text;
        }

        public static void JumpAnimatedToEnd() { animationPlayer.JumpToEnd(); }

        // Tooltip box: a label with a background below a box at the centre of
        // the camera.
        static UITooltipBox tooltip;
        static TestQuadWidget tooltipBackground;

        public static void BuildTooltip()
        {
            // The box places itself on the screen's pixels, whatever the
            // camera draws into: the camera spans the screen, one unit a pixel.
            GameObject cam = UIKitCases.Root("TooltipCamera");
            Camera c = cam.AddComponent<Camera>();
            c.orthographic = true;
            c.orthographicSize = Screen.height / 2f;
            c.aspect = (float)Screen.width / Screen.height;
            c.nearClipPlane = 0.1f;
            c.farClipPlane = 100f;
            cam.transform.position = new Vector3(0f, 0f, -10f);
            GameObject root = UIKitCases.Root("TooltipRoot");
            root.AddComponent<UIPanel>();
            GameObject box = UITools.CreateChild(root);
            tooltipBackground = UITools.CreateChild<TestQuadWidget>(box);
            tooltipBackground.material = UIKitCases.SolidMaterial("TooltipBack");
            UITextWidget label = UITools.CreateChild<UITextWidget>(box);
            label.SetBitmapFont(UIKitTextCases.GridFont(16));
            label.width = 300;
            label.height = 20;
            tooltip = box.AddComponent<UITooltipBox>();
            tooltip.viewCamera = c;
            tooltip.textLabel = label;
            tooltip.background = tooltipBackground;
        }

        // Shows the text with the label scaled so that the box spans 0.2 of
        // the screen's width and 0.1 of its height.
        public static string ShowTooltip(string text)
        {
            UITextWidget label = tooltip.textLabel;
            label.SetText(text);
            Vector2 printed = label.GetPrintedSize();
            label.transform.localScale = new Vector3(0.2f * Screen.width / printed.x, 0.1f * Screen.height / printed.y, 1f);
            UITooltipBox.ShowActive(text);
            return Tooltip();
        }

        public static string HideTooltip()
        {
            UITooltipBox.ShowActive("");
            return Tooltip();
        }

        // Shown, the box's local x and y, its scale, the background's size and
        // alpha, and the label's text.
        public static string Tooltip()
        {
            Transform t = tooltip.transform;
            return UITooltipBox.IsShown() + " " + F(t.localPosition.x) + " " + F(t.localPosition.y) + " " + F(t.localScale.x) + " " +
                   tooltipBackground.width + "x" + tooltipBackground.height + " " + F(tooltipBackground.color.a) + " " +
                   tooltip.textLabel.GetText();
        }

        public static string DestroyTooltip()
        {
            Object.DestroyImmediate(tooltip.gameObject);
            return UITooltipBox.IsShown() + " " + (UITooltipBox.activeTooltip == null);
        }

        // Debug log: 25 lines keep the last 21; three objects join with the
        // separator; with no lines the raycast display shows the last hit.
        public static string DebugLog()
        {
            UIDebugLog.Clear();
            StringBuilder text = new StringBuilder();
            text.Append(Application.isPlaying).Append(' ');
            for (int i = 1; i <= 25; ++i)
                UIDebugLog.Log("line " + i);
            List<string> lines = UIDebugLog.GetOverlayLines();
            text.Append(lines.Count).Append(' ').Append(lines[0]).Append(' ').Append(lines[lines.Count - 1]).Append(" | ");
            GameObject logObject = GameObject.Find(UIKitTexts.DebugLogObjectName);
            text.Append(logObject != null && logObject.GetComponent<UIDebugLog>() != null).Append(" | ");
            UIDebugLog.Clear();
            UIDebugLog.Log("a", 2, 0.5f);
            text.Append(UIDebugLog.GetOverlayLines()[0]).Append(" | ");
            UIDebugLog.Clear();
            GameObject parent = UIKitCases.Root("Hit(Clone)");
            GameObject hit = UITools.CreateChild(parent);
            hit.name = "Leaf";
            UICamera.lastHitObject = hit;
            text.Append(UIDebugLog.GetOverlayLines().Count).Append(' ');
            UIDebugLog.SetRaycastDisplay(true);
            text.Append(UIDebugLog.IsRaycastDisplayOn()).Append(' ').Append(string.Join(",", UIDebugLog.GetOverlayLines().ToArray()));
            UIDebugLog.SetRaycastDisplay(false);
            UICamera.lastHitObject = null;
            Object.DestroyImmediate(logObject);
            return text.ToString();
        }
    }
}
