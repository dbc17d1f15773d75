// A message target that records every gesture and finger message of the kit
// as one line each, in arrival order.
using System.Collections.Generic;
using System.Globalization;
using NorvaEngine;

namespace GestureTests
{
    public class GestureLog : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();

        public static string F(float v) { return v.ToString("0.###", CultureInfo.InvariantCulture); }
        public static string V(Vector2 v) { return "(" + F(v.x) + "," + F(v.y) + ")"; }

        void Add(string line) { log.Add(line); }

        static string Phase(Gesture g)
        {
            PhasedGesture phased = g as PhasedGesture;
            string state = g.State == GestureState.Failed ? "!" : "";
            return phased != null ? ":" + phased.GetPhase() + state : "";
        }

        void OnTap(TapGestureRecord g) { Add("Tap" + V(g.Position) + " taps=" + g.taps); }
        void OnDoubleTap(TapGestureRecord g) { Add("DoubleTap" + V(g.Position)); }
        void OnTwoFingerTap(TapGestureRecord g) { Add("TwoFingerTap" + V(g.Position)); }
        void OnDrag(DragGestureRecord g) { Add("Drag" + Phase(g) + " " + V(g.deltaMove)); }
        void OnTwoFingerDrag(DragGestureRecord g) { Add("TwoFingerDrag" + Phase(g) + " " + V(g.deltaMove)); }
        void OnLongPress(LongPressGestureRecord g) { Add("LongPress" + V(g.Position)); }
        void OnTwoFingerLongPress(LongPressGestureRecord g) { Add("TwoFingerLongPress" + V(g.Position)); }
        void OnSwipe(SwipeGestureRecord g) { Add("Swipe " + g.direction); }
        void OnTwoFingerSwipe(SwipeGestureRecord g) { Add("TwoFingerSwipe " + g.direction); }
        void OnPinch(PinchGestureRecord g) { Add("Pinch" + Phase(g) + " " + F(g.delta)); }
        void OnTwist(TwistGestureRecord g) { Add("Twist" + Phase(g) + " " + F(g.deltaRotation)); }
        void OnCustomGesture(PointCloudGestureRecord g) { Add("Shape " + g.recognizedTemplate.name + " " + F(g.matchDistance)); }

        static string At(FingerEvent e) { return "#" + e.Finger.Index + (e.Selection != null ? "@" + e.Selection.name : ""); }

        void OnFingerDown(FingerDownEvent e) { Add("Down" + At(e)); }
        void OnFingerUp(FingerUpEvent e) { Add("Up" + At(e) + " " + F(e.timeHeldDown)); }
        void OnFingerHover(FingerHoverEvent e) { Add("Hover:" + e.Phase + At(e)); }
        void OnFingerMove(FingerMotionEvent e) { Add("Move:" + e.Phase + At(e) + V(e.Position)); }
        void OnFingerStationary(FingerMotionEvent e) { Add("Still:" + e.Phase + At(e) + V(e.Position)); }
    }
}
