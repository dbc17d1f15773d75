// The UI kit's scroll view in the real engine: a clipped panel with one
// content quad, two scroll bars with a foreground each, and an orthographic
// camera centred on the world origin whose screen points the drags take,
// driven with the event camera's touch state set as a touch would leave it,
// read back as texts the native test compares with values worked out from
// the rules.
using System.Globalization;
using NorvaEngine;

namespace UIKitTests
{
    public static class UIKitScrollCases
    {
        static string F(float v) { return UIKitCases.F(v); }

        static float P(string s) { return float.Parse(s, CultureInfo.InvariantCulture); }

        static UIScrollArea view;
        static TestQuadWidget content;
        static UICamera.MouseOrTouch touch;
        static Camera camera;
        static string notes = "";

        static TestQuadWidget Quad(GameObject parent, string name, int w, int h)
        {
            TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
            q.name = name;
            q.material = UIKitCases.SolidMaterial("scroll");
            q.width = w;
            q.height = h;
            return q;
        }

        static UIScrollSlider Bar(string name, UIValueBar.Direction direction)
        {
            GameObject go = UIKitCases.Root(name);
            go.AddComponent<UIPanel>();
            UIScrollSlider bar = go.AddComponent<UIScrollSlider>();
            bar.foreground = Quad(go, name + "Fill", 100, 10);
            bar.direction = direction;
            return bar;
        }

        // "axes release visibility clipW clipH contentW contentH contentX contentY":
        // a view at the origin clipping clipW x clipH around its centre.
        public static void BuildScroll(string setup)
        {
            string[] p = setup.Split(' ');
            notes = "";
            GameObject camGo = UIKitCases.Root("ScrollCamera");
            camera = camGo.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = Screen.height * 0.5f;
            camera.nearClipPlane = -10f;
            camera.farClipPlane = 10f;
            GameObject go = UIKitCases.Root("View");
            UIPanel panel = go.AddComponent<UIPanel>();
            panel.clipping = UIClipping.SoftClip;
            panel.softBorder = Vector2.zero;
            panel.clipRegion = new Vector4(0f, 0f, P(p[3]), P(p[4]));
            content = Quad(go, "Content", int.Parse(p[5]), int.Parse(p[6]));
            content.transform.localPosition = new Vector3(P(p[7]), P(p[8]), 0f);
            view = go.AddComponent<UIScrollArea>();
            view.axes = (UIScrollArea.Axes)int.Parse(p[0]);
            view.releaseMotion = (UIScrollArea.ReleaseMotion)int.Parse(p[1]);
            view.barVisibility = (UIScrollArea.BarVisibility)int.Parse(p[2]);
            view.horizontalBar = Bar("HBar", UIValueBar.Direction.Rightward);
            view.verticalBar = Bar("VBar", UIValueBar.Direction.Downward);
            view.onDragBegin = () => notes += " begin";
            view.onDragEnd = () => notes += " end";
            view.onRest = () => notes += " rest";
            touch = new UICamera.MouseOrTouch();
        }

        static string Take()
        {
            string n = notes.Trim();
            notes = "";
            return n;
        }

        static UIScrollSlider H { get { return (UIScrollSlider)view.horizontalBar; } }

        static UIScrollSlider V { get { return (UIScrollSlider)view.verticalBar; } }

        // Bar values and sizes, horizontal then vertical.
        public static string Bars()
        {
            view.SyncBars(true);
            return F(H.GetValue()) + " " + F(V.GetValue()) + " " + F(H.GetBarSize()) + " " + F(V.GetBarSize());
        }

        public static string Alphas() { return F(H.GetAlpha()) + " " + F(V.GetAlpha()); }

        static string Glide()
        {
            UIPanelGlide glide = view.GetComponent<UIPanelGlide>();
            if (glide == null || !glide.enabled)
                return "no spring";
            return "spring " + F(glide.strength) + " " + UIKitCases.V(glide.target);
        }

        // "instant": the constrain's answer, where the view then stands, its
        // clip offset and the spring it started.
        public static string Constrain(string instant)
        {
            bool moved = view.ConstrainToView(instant == "instant", true, true);
            Vector2 clip = view.GetPanel().GetClipOffset();
            return moved + " " + UIKitCases.V(view.transform.localPosition) + " " + F(clip.x) + " " + F(clip.y) + " " + Glide();
        }

        // Reset to a pivot: the content's corner at that pivot and the clip
        // region's, in world space.
        public static string Reset(string pivot)
        {
            view.resetPivot = (UIPivot)int.Parse(pivot);
            view.ResetToPivot();
            int corner = view.resetPivot == UIPivot.TopLeft ? 1 : 3;
            Vector3 c = content.GetWorldCorners()[corner];
            Vector4 clip = view.GetPanel().GetFinalClipRegion();
            Vector3 region = view.transform.TransformPoint(
                new Vector3(clip.x + (corner == 1 ? -0.5f : 0.5f) * clip.z, clip.y + (corner == 1 ? 0.5f : -0.5f) * clip.w, 0f));
            return UIKitCases.V(c) + " " + UIKitCases.V(region);
        }

        static void UseTouch(float x, float y)
        {
            UICamera.activeCamera = camera;
            UICamera.activePointer = touch;
            UICamera.activePointerId = 1;
            Vector3 screen = camera.WorldToScreenPoint(new Vector3(x, y, 0f));
            touch.position = new Vector2(screen.x, screen.y);
        }

        // A press at world (x, y), then drags by dx each, then a release:
        // after each step the view's x, the momentum's x and the notes.
        public static string Drag(string setup)
        {
            string[] p = setup.Split(' ');
            float x = P(p[0]), y = P(p[1]);
            UseTouch(x, y);
            Vector2 start = touch.position;
            touch.totalMove = Vector2.zero;
            UICamera.lastHitPoint = new Vector3(x, y, 0f);
            view.HandlePress(true);
            string text = With("press", Take());
            float moved = 0f;
            for (int i = 2; i < p.Length; ++i)
            {
                if (p[i] == "release")
                {
                    view.HandlePress(false);
                    text += " | " + With("release", Take()) + " " + Glide();
                    continue;
                }
                float before = view.transform.localPosition.x;
                moved += P(p[i]);
                UseTouch(x + moved, y);
                touch.totalMove = touch.position - start;
                view.HandleDrag();
                text += " | " + With(F(view.transform.localPosition.x - before) + " " + F(view.GetGlide().x), Take()) +
                        (touch.clickMode == UIClickMode.WithinTolerance ? "" : " click mode kept");
            }
            return text;
        }

        static string With(string text, string more) { return more.Length > 0 ? text + " " + more : text; }

        public static string Notes() { return Take(); }

        public static void Release() { view.HandlePress(false); }

        public static string Position() { return UIKitCases.V(view.transform.localPosition) + " " + F(view.GetPanel().GetClipOffset().x); }

        // Which way the view moved since the position text given.
        public static string MovedSince(string before)
        {
            string[] p = before.Trim('(').Split(new[] { ", ", ")" }, System.StringSplitOptions.RemoveEmptyEntries);
            float dy = view.transform.localPosition.y - P(p[1]);
            return dy > 0f ? "up" : (dy < 0f ? "down" : "still");
        }

        public static string Wheel(string deltas)
        {
            foreach (string d in deltas.Split(' '))
                view.HandleWheel(P(d));
            return Position();
        }

        public static void Finish()
        {
            UICamera.activePointer = null;
            UICamera.activeCamera = null;
            UICamera.activePointerId = -1;
            view = null;
        }
    }
}
