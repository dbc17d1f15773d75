// The UI kit's drag components and screen helpers in the real engine: drag
// and drop between containers, the drag mover, the drag-pan camera, the
// resize handle, the viewport camera, the screen anchor, the size fitter and
// the frame-time tracker, driven with the event camera's touch state set as a
// touch would leave it and an orthographic camera centred on the origin,
// read back as texts the native test compares with values worked out by hand.
using System.Globalization;
using NorvaEngine;
using Object = NorvaEngine.Object;

namespace UIKitTests
{
    public static class UIKitDragCases
    {
        static string F(float v) { return UIKitCases.F(v); }

        static float P(string s) { return float.Parse(s, CultureInfo.InvariantCulture); }

        static Camera camera;
        static readonly UICamera.MouseOrTouch touch = new UICamera.MouseOrTouch();

        static Camera MakeCamera(string name)
        {
            GameObject go = UIKitCases.Root(name);
            Camera c = go.AddComponent<Camera>();
            c.orthographic = true;
            c.orthographicSize = Screen.height * 0.5f;
            c.nearClipPlane = -10f;
            c.farClipPlane = 10f;
            return c;
        }

        // The event camera's touch at a world point.
        static void TouchAt(float x, float y)
        {
            UICamera.activeCamera = camera;
            UICamera.activePointer = touch;
            UICamera.activePointerId = 1;
            Vector3 s = camera.WorldToScreenPoint(new Vector3(x, y, 0f));
            touch.position = new Vector2(s.x, s.y);
            UICamera.lastHitPoint = new Vector3(x, y, 0f);
        }

        static TestQuadWidget Quad(GameObject parent, string name, int w, int h)
        {
            TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
            q.name = name;
            q.material = UIKitCases.SolidMaterial("drag");
            q.width = w;
            q.height = h;
            return q;
        }

        static string Parent(Transform t) { return t.parent != null ? t.parent.name : "none"; }

        // Drag and drop: an item in "Box", a drop container "Shelf" with a
        // child "Slot", and a drag layer.
        static UIDraggableItem item;
        static GameObject shelfSlot;

        public static void BuildDraggable(string setup)
        {
            string[] p = setup.Split(' ');
            camera = MakeCamera("DragCamera");
            GameObject root = UIKitCases.Root("DragRoot");
            root.AddComponent<UIPanel>();
            GameObject layer = UITools.CreateChild(root);
            layer.name = "Layer";
            layer.AddComponent<UIDragLayer>();
            GameObject box = UITools.CreateChild(root);
            box.name = "Box";
            GameObject shelf = UITools.CreateChild(root);
            shelf.name = "Shelf";
            shelf.AddComponent<UIDropContainer>();
            shelfSlot = UITools.CreateChild(shelf);
            shelfSlot.name = "Slot";
            TestQuadWidget q = Quad(box, "Item", 20, 20);
            q.gameObject.AddComponent<BoxCollider>();
            q.transform.localPosition = new Vector3(5f, 6f, 7f);
            item = q.gameObject.AddComponent<UIDraggableItem>();
            item.dragRule = (UIDraggableItem.DragRule)int.Parse(p[0]);
            item.dragsCopy = p[1] == "copy";
            item.Start();
        }

        // Drag start after the finger travelled (dx, dy): who is dragging,
        // under what.
        public static string StartDrag(string travel)
        {
            string[] p = travel.Split(' ');
            TouchAt(0f, 0f);
            touch.totalMove = new Vector2(P(p[0]), P(p[1]));
            touch.dragTarget = null;
            item.gameObject.SendMessage(UIKitTexts.DragStartMessage, SendMessageOptions.DontRequireReceiver);
            return Carried();
        }

        static string Carried()
        {
            Transform t = item.transform;
            string text = (item.touchId == UIDraggableItem.NoTouch ? "idle" : "dragging") + " " + Parent(t) + " " +
                          UIKitCases.V(t.localPosition) + " collider " + item.GetComponent<Collider>().enabled;
            if (touch.dragTarget != null && touch.dragTarget != item.gameObject)
            {
                Transform c = touch.dragTarget.transform;
                text += " | copy " + Parent(c) + " " + UIKitCases.V(c.localPosition);
            }
            return text;
        }

        public static string DragBy(string delta)
        {
            string[] p = delta.Split(' ');
            GameObject target = touch.dragTarget != null ? touch.dragTarget : item.gameObject;
            target.SendMessage(UIKitTexts.DragMessage, new Vector2(P(p[0]), P(p[1])), SendMessageOptions.DontRequireReceiver);
            return Carried();
        }

        // Released over "nothing" or "slot".
        public static string Drop(string over)
        {
            UICamera.hoverObject = over == "slot" ? shelfSlot : null;
            GameObject target = touch.dragTarget != null ? touch.dragTarget : item.gameObject;
            target.SendMessage(UIKitTexts.DragEndMessage, SendMessageOptions.DontRequireReceiver);
            UICamera.hoverObject = null;
            return Carried();
        }

        // Destroyed objects compare equal to null: the reference itself tells
        // whether a copy was made.
        public static string CopyLeft() { return ReferenceEquals(touch.dragTarget, null) ? "no copy" : "copy " + (touch.dragTarget ? "alive" : "gone"); }

        public static void Press() { item.gameObject.SendMessage(UIKitTexts.PressMessage, true, SendMessageOptions.DontRequireReceiver); }

        // Drag mover: a handle moving a plain target; "axis scale x y z".
        static UIDragMover mover;

        public static void BuildMover(string scale)
        {
            string[] p = scale.Split(' ');
            camera = MakeCamera("MoverCamera");
            GameObject target = UIKitCases.Root("MoverTarget");
            GameObject handle = UIKitCases.Root("MoverHandle");
            mover = handle.AddComponent<UIDragMover>();
            mover.target = target.transform;
            mover.releaseMotion = UIDragReleaseMotion.None;
            mover.SetAxisScale(new Vector3(P(p[0]), P(p[1]), P(p[2])));
        }

        // A press at the origin, then drags to the given points "x,y".
        public static string MoveBy(string points)
        {
            TouchAt(0f, 0f);
            mover.HandlePress(true);
            string text = "";
            foreach (string point in points.Split(' '))
            {
                string[] xy = point.Split(',');
                TouchAt(P(xy[0]), P(xy[1]));
                mover.HandleDrag(Vector2.zero);
                Vector3 p = mover.target.position;
                text += (text.Length > 0 ? " " : "") + "(" + F(p.x) + ", " + F(p.y) + ")";
            }
            mover.HandlePress(false);
            return text;
        }

        public static string Wheel(string delta)
        {
            mover.wheelImpulse = new Vector3(0f, 100f, 0f);
            mover.HandleScroll(P(delta));
            return UIKitCases.V(mover.GetPendingScroll()) + " " + UIKitCases.V(mover.GetMomentum());
        }

        public static string MoverMotion() { return UIKitCases.V(mover.GetPendingScroll()) + " " + UIKitCases.V(mover.GetMomentum()); }

        // Drag-pan camera under a screen root whose pixel adjustment is 2.
        static UIDragPanCamera pan;

        public static string BuildPan()
        {
            GameObject rootGo = UIKitCases.Root("PanRoot");
            UIScreenRoot root = rootGo.AddComponent<UIScreenRoot>();
            root.scaling = UIRootScaling.FixedHeight;
            root.designHeight = Screen.height * 2;
            GameObject content = UITools.CreateChild(rootGo);
            content.name = "PanContent";
            Quad(content, "PanQuad", 4000, 4000);
            GameObject camGo = UITools.CreateChild(rootGo);
            camGo.name = "PanCamera";
            camGo.SetActive(false);
            camGo.AddComponent<Camera>().orthographic = true;
            pan = camGo.AddComponent<UIDragPanCamera>();
            pan.boundsRoot = content.transform;
            camGo.SetActive(true);
            return F(root.GetPixelSizeAdjustment()) + " " + pan.enabled;
        }

        public static string Pan(string deltas)
        {
            pan.Press(true);
            string text = "";
            foreach (string d in deltas.Split(' '))
            {
                Vector3 before = pan.transform.localPosition;
                pan.Drag(new Vector2(P(d), 0f));
                text += (text.Length > 0 ? " " : "") + F(pan.transform.localPosition.x - before.x);
            }
            return text;
        }

        // The pan camera's forwarder: "on" or "inactive"; press and two
        // drags of (10, 0) through it, the camera's move.
        public static string PanThroughForwarder(string state)
        {
            GameObject go = UIKitCases.Root("PanForwarder");
            UIDragPanForwarder forwarder = go.AddComponent<UIDragPanForwarder>();
            forwarder.target = pan;
            go.SetActive(state == "on");
            float before = pan.transform.localPosition.x;
            forwarder.HandlePress(true);
            forwarder.HandleDrag(new Vector2(10f, 0f));
            forwarder.HandleDrag(new Vector2(10f, 0f));
            forwarder.HandlePress(false);
            return F(pan.transform.localPosition.x - before);
        }

        // Drag to scroll: two views, "A" and "B", and a row under A that
        // forwards its touches; each view notes its drag's start and end.
        static UIDragToScroll forwarderRow;
        static string scrollNotes = "";

        static UIScrollArea NotingView(string name, float x)
        {
            GameObject go = UIKitCases.Root(name);
            go.transform.position = new Vector3(x, 0f, 0f);
            UIPanel panel = go.AddComponent<UIPanel>();
            panel.clipping = UIClipping.SoftClip;
            panel.clipRegion = new Vector4(0f, 0f, 100f, 100f);
            UIScrollArea view = go.AddComponent<UIScrollArea>();
            view.gradualDragStart = false;
            view.onDragBegin = () => scrollNotes += " " + name + " begins";
            view.onDragEnd = () => scrollNotes += " " + name + " ends";
            return view;
        }

        public static void BuildDragToScroll()
        {
            scrollNotes = "";
            camera = MakeCamera("ScrollCamera");
            NotingView("A", 0f);
            NotingView("B", 300f);
            TestQuadWidget row = Quad(GameObject.Find("A"), "Row", 200, 20);
            forwarderRow = row.gameObject.AddComponent<UIDragToScroll>();
        }

        // "press", "release", "move" (the row into B), "off" (the forwarder
        // disabled), one after another; the views' notes.
        public static string ScrollThrough(string steps)
        {
            TouchAt(0f, 0f);
            foreach (string step in steps.Split(' '))
            {
                if (step == "press" || step == "release")
                    forwarderRow.gameObject.SendMessage(UIKitTexts.PressMessage, step == "press", SendMessageOptions.DontRequireReceiver);
                else if (step == "move")
                    forwarderRow.transform.parent = GameObject.Find("B").transform;
                else if (step == "off")
                    forwarderRow.enabled = false;
            }
            string n = scrollNotes.Trim();
            scrollNotes = "";
            return n;
        }

        // Resize handle: a widget 200 x 100 centred on the origin.
        static UIResizeHandle handle;

        public static void BuildResize()
        {
            camera = MakeCamera("ResizeCamera");
            GameObject root = UIKitCases.Root("ResizeRoot");
            root.AddComponent<UIPanel>();
            TestQuadWidget q = Quad(root, "Resized", 200, 100);
            handle = UIKitCases.Root("Handle").AddComponent<UIResizeHandle>();
            handle.target = q;
        }

        // A drag from the bottom-right corner to each point "x,y": width,
        // height and the top-left corner after each.
        public static string Resize(string points)
        {
            TouchAt(100f, -50f);
            handle.HandleDragStart();
            string text = "";
            foreach (string point in points.Split(' '))
            {
                string[] xy = point.Split(',');
                TouchAt(P(xy[0]), P(xy[1]));
                handle.HandleDrag(Vector2.zero);
                Vector3 c = handle.target.GetWorldCorners()[1];
                text += (text.Length > 0 ? " | " : "") + handle.target.width + "x" + handle.target.height + " (" + F(c.x) + ", " + F(c.y) + ")";
            }
            handle.HandleDragEnd();
            return text;
        }

        // Viewport camera: anchors at the world points of two screen pixels.
        public static string Viewport(string pixels)
        {
            string[] p = pixels.Split(' ');
            camera = MakeCamera("ReferenceCamera");
            Transform a = UIKitCases.Root("TopLeft").transform;
            Transform b = UIKitCases.Root("BottomRight").transform;
            a.position = camera.ScreenToWorldPoint(new Vector3(P(p[0]), P(p[1]), 0f));
            b.position = camera.ScreenToWorldPoint(new Vector3(P(p[2]), P(p[3]), 0f));
            GameObject go = UIKitCases.Root("Viewport");
            go.AddComponent<Camera>().orthographic = true;
            UIViewportCamera v = go.AddComponent<UIViewportCamera>();
            v.referenceCamera = camera;
            v.topLeftAnchor = a;
            v.bottomRightAnchor = b;
            v.Start();
            v.Update();
            Rect r = v.ownCamera.rect;
            return F(r.x) + " " + F(r.y) + " " + F(r.width) + " " + F(r.height) + " size " + F(v.ownCamera.orthographicSize);
        }

        static RenderTexture anchorTarget;

        // Screen anchor on the camera's pixel rectangle: "side offsetX offsetY";
        // the screen pixel the object lands on.
        public static string Anchor(string setup)
        {
            string[] p = setup.Split(' ');
            camera = MakeCamera("AnchorCamera");
            // The fixture has no window: a target of the screen's size gives
            // the camera its pixel rectangle.
            anchorTarget = new RenderTexture(Screen.width, Screen.height, 0);
            camera.targetTexture = anchorTarget;
            GameObject go = UIKitCases.Root("Anchored");
            UIScreenAnchor anchor = go.AddComponent<UIScreenAnchor>();
            anchor.uiCamera = camera;
            anchor.side = (UIAnchorSide)int.Parse(p[0]);
            anchor.pixelOffset = new Vector2(P(p[1]), P(p[2]));
            anchor.Start();
            Vector3 s = camera.WorldToScreenPoint(go.transform.position);
            return F(s.x) + " " + F(s.y) + " " + anchor.enabled + " in " + F(camera.pixelRect.width) + "x" + F(camera.pixelRect.height);
        }

        // Size fitter: a widget fitted to a clipping panel of w x h: "mode w h aspectX aspectY".
        public static string Fit(string setup)
        {
            string[] p = setup.Split(' ');
            GameObject area = UIKitCases.Root("FitArea");
            UIPanel panel = area.AddComponent<UIPanel>();
            panel.clipping = UIClipping.SoftClip;
            panel.clipRegion = new Vector4(0f, 0f, P(p[1]), P(p[2]));
            TestQuadWidget q = Quad(area, "Fitted", 10, 10);
            UISizeFitter fitter = q.gameObject.AddComponent<UISizeFitter>();
            fitter.container = area;
            fitter.fitMode = (UISizeFitMode)int.Parse(p[0]);
            fitter.aspectSize = new Vector2(P(p[3]), P(p[4]));
            fitter.Start();
            return q.width + "x" + q.height + " " + UIKitCases.V(q.transform.localScale);
        }

        // Frame-time tracker on a clock the case sets: "start|nostart t0 t1 ...".
        public static string Deltas(string setup)
        {
            string[] p = setup.Split(' ');
            float now = P(p[1]);
            UIRealDeltaTracker.clock = () => now;
            UIRealDeltaTracker tracker = UIKitCases.Root("Tracker").AddComponent<UIRealDeltaTracker>();
            tracker.enabled = false;
            if (p[0] == "start")
                tracker.Start();
            string text = "";
            for (int i = 2; i < p.Length; ++i)
            {
                now = P(p[i]);
                tracker.Step();
                text += (text.Length > 0 ? " | " : "") + F(tracker.Delta) + " " + F(tracker.Remainder);
            }
            UIRealDeltaTracker.clock = () => Time.realtimeSinceStartup;
            return text;
        }

        public static void Finish()
        {
            UICamera.activePointer = null;
            UICamera.activeCamera = null;
            UICamera.activePointerId = -1;
            UICamera.hoverObject = null;
            touch.dragTarget = null;
            if (anchorTarget != null)
                Object.DestroyImmediate(anchorTarget);
            anchorTarget = null;
        }
    }
}
