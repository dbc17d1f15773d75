// Scenes of cameras, colliders and toolbox components for the detector,
// picker and toolbox cases. Toolbox components get their gestures as the
// messages a recognizer sends them; some cases send those records directly.
using System.Collections.Generic;
using NorvaEngine;

namespace GestureTests
{
    public static class GestureSceneCases
    {
        static string F(float v) { return GestureLog.F(v); }
        static string V3(Vector3 v) { return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ")"; }

        static GameObject Find(string name) { return GameObject.Find(name); }

        // A main camera at (0, 0, -10) looking along +z, perspective unless asked.
        public static void MainCamera(string kind)
        {
            GameObject go = GestureCases.Root("MainCamera");
            go.tag = "MainCamera";
            Camera camera = go.AddComponent<Camera>();
            camera.orthographic = kind == "ortho";
            camera.orthographicSize = 5f;
            camera.fieldOfView = 60f;
            camera.nearClipPlane = 0.1f;
            camera.farClipPlane = 100f;
            go.transform.position = new Vector3(0f, 0f, -10f);
        }

        // "name x y z 3d|2d [layer]": a unit box with a collider of that kind.
        public static void Box(string setup)
        {
            string[] w = setup.Split(' ');
            GameObject go = GestureCases.Root(w[0]);
            go.transform.position = new Vector3(float.Parse(w[1]), float.Parse(w[2]), float.Parse(w[3]));
            if (w[4] == "2d")
                go.AddComponent<BoxCollider2D>();
            else
                go.AddComponent<BoxCollider>();
            if (w.Length > 5)
                go.layer = int.Parse(w[5]);
        }

        // The picker on the logging object: what it hits at a screen position.
        public static string Pick(string at)
        {
            string[] w = at.Split(' ');
            ScreenPicker picker = GameObject.Find("Recognizers").GetComponent<ScreenPicker>();
            ScreenRaycastData hit;
            bool found = picker.Raycast(new Vector2(float.Parse(w[0]), float.Parse(w[1])), out hit);
            return found + " " + (hit.GameObject != null ? hit.GameObject.name : "none") + (hit.is2D ? " 2D" : "");
        }

        // The main camera's pixels: the fixture world renders to a surface of its own size.
        public static string CameraPixels() { return Camera.main.pixelWidth + " " + Camera.main.pixelHeight; }

        public static void MakeOrthographic() { Camera.main.orthographic = true; }
        public static void DisableMainCamera() { Camera.main.enabled = false; }

        // Toolbox: the drag spin.

        public static void Spin(string pitch)
        {
            GameObject go = GestureCases.Root("Spinner");
            go.AddComponent<DragGestureRecognizer>();
            go.AddComponent<TBDragSpin>();
            go.transform.localEulerAngles = new Vector3(float.Parse(pitch), 0f, 0f);
        }

        public static string SpinPitch()
        {
            float x = Find("Spinner").transform.localEulerAngles.x;
            return F(Mathf.Round((x > 180f ? x - 360f : x) * 100f) / 100f);
        }

        // Toolbox: the orbiter round a target box.

        static TBCameraOrbiter orbiter;

        public static void Orbiter()
        {
            GameObject target = GestureCases.Root("Target");
            target.AddComponent<BoxCollider>();
            GameObject go = GestureCases.Root("Orbiter");
            orbiter = go.AddComponent<TBCameraOrbiter>();
            orbiter.target = target.transform;
        }

        public static string OrbiterRecognizers()
        {
            List<string> names = new List<string>();
            foreach (GestureRecognizer r in orbiter.GetComponents<GestureRecognizer>())
                names.Add(r.GetType().Name + ":" + r.eventMessageName + ":" + r.RequiredFingerCount);
            return string.Join(" ", names.ToArray());
        }

        public static string OrbiterGoals(string pitch)
        {
            orbiter.GoalPitch = float.Parse(pitch);
            return F(orbiter.GoalPitch);
        }

        static DragGestureRecord Drag(float dx, float dy)
        {
            DragGestureRecord drag = new DragGestureRecord();
            drag.deltaMove = new Vector2(dx, dy);
            return drag;
        }

        public static void OrbiterPinch()
        {
            PinchGestureRecord pinch = new PinchGestureRecord();
            pinch.delta = 37.795f;
            orbiter.gameObject.SendMessage("OnPinch", pinch);
        }

        // One centimetre of drag to the right: 45 degrees of yaw.
        public static string OrbiterDrag()
        {
            orbiter.gameObject.SendMessage("OnDrag", Drag(37.795276f, 0f));
            return F(Mathf.Round(orbiter.GoalYaw * 100f) / 100f) + " " + F(Mathf.Round(orbiter.GoalDistance * 100f) / 100f);
        }

        // Toolbox: the zoomer on the main camera.

        static TBCameraZoomer zoomer;

        public static void Zoomer(string method)
        {
            GameObject go = Camera.main.gameObject;
            go.AddComponent<PinchGestureRecognizer>();
            zoomer = go.AddComponent<TBCameraZoomer>();
            zoomer.method = method == "lens" ? TBCameraZoomer.Method.Lens : TBCameraZoomer.Method.Dolly;
            zoomer.maxZoomAmount = 100f;
            zoomer.smoothSpeed = 0f;
        }

        public static void ZoomerPinch(string pixels)
        {
            PinchGestureRecord pinch = new PinchGestureRecord();
            pinch.delta = float.Parse(pixels);
            zoomer.gameObject.SendMessage("OnPinch", pinch);
        }

        public static string Zoom()
        {
            Camera c = Camera.main;
            return F(zoomer.Zoom) + " " + F(zoomer.ZoomFraction) + " fov " + F(c.fieldOfView) + " size " + F(c.orthographicSize) + " at " +
                   V3(c.transform.position);
        }

        // Toolbox: the object dragger on a box with a rigid body.

        static TBObjectDragger dragger;

        public static void Dragger()
        {
            GameObject go = GestureCases.Root("Crate");
            go.AddComponent<BoxCollider>();
            Rigidbody body = go.AddComponent<Rigidbody>();
            body.useGravity = true;
            body.isKinematic = false;
            dragger = go.AddComponent<TBObjectDragger>();
        }

        public static string Body()
        {
            Rigidbody body = dragger.GetComponent<Rigidbody>();
            return "held " + dragger.Held + " gravity " + body.useGravity + " kinematic " + body.isKinematic;
        }

        public static void DisableDragger() { dragger.enabled = false; }

        static readonly DragGestureRecord[] drags = { new DragGestureRecord(), new DragGestureRecord() };

        // "gesture finger state fromX toX": finger moves along y = 384 and gesture
        // 0 or 1 holding it is sent to the dragger in that state.
        public static string DraggerSend(string setup)
        {
            string[] w = setup.Split(' ');
            DragGestureRecord drag = drags[int.Parse(w[0])];
            TouchGestures.Finger finger = TouchGestures.FingerAt(int.Parse(w[1]));
            finger.previousPosition = new Vector2(float.Parse(w[3]), 384f);
            finger.position = new Vector2(float.Parse(w[4]), 384f);
            drag.Fingers.Clear();
            drag.Fingers.Add(finger);
            drag.State = (GestureState)System.Enum.Parse(typeof(GestureState), w[2]);
            dragger.gameObject.SendMessage("OnDrag", drag);
            Vector3 p = dragger.transform.position;
            return F(Mathf.Round(p.x * 1000f) / 1000f) + "," + F(Mathf.Round(p.y * 1000f) / 1000f) + "," + F(Mathf.Round(p.z * 1000f) / 1000f);
        }

        // Toolbox: hovering, pinch scaling and twisting, by their messages.

        public static void HoverScale()
        {
            GameObject go = GestureCases.Root("Hovered");
            go.AddComponent<TBHoverScaleUp>();
        }

        public static string Hover(string phase)
        {
            FingerHoverEvent e = new FingerHoverEvent();
            e.phase = phase == "enter" ? HoverPhase.Enter : HoverPhase.Exit;
            GameObject go = Find("Hovered");
            go.SendMessage("OnFingerHover", e);
            return V3(go.transform.localScale);
        }

        public static void PinchScaler(string weights)
        {
            GameObject go = GestureCases.Root("Scaled");
            TBPinchScaler scaler = go.AddComponent<TBPinchScaler>();
            string[] w = weights.Split(' ');
            scaler.axisWeights = new Vector3(float.Parse(w[0]), float.Parse(w[1]), float.Parse(w[2]));
            scaler.smoothSpeed = 0f;
        }

        public static string PinchScale(string pixels)
        {
            GameObject go = Find("Scaled");
            PinchGestureRecord pinch = new PinchGestureRecord();
            pinch.delta = float.Parse(pixels);
            go.SendMessage("OnPinch", pinch);
            return F(go.GetComponent<TBPinchScaler>().GoalFactor);
        }

        public static string Scale(string name) { return V3(Find(name).transform.localScale); }

        // Toolbox: panning by drag records, confined to a box.

        static TBPan pan;

        public static void Pan(string bounded)
        {
            GameObject go = GestureCases.Root("Panner");
            go.AddComponent<DragGestureRecognizer>();
            pan = go.AddComponent<TBPan>();
            pan.smoothSpeed = 0f;
            if (bounded == "bounded")
            {
                GameObject box = GestureCases.Root("PanBounds");
                box.transform.localScale = new Vector3(4f, 2f, 2f);
                pan.bounds = box.AddComponent<BoxCollider>();
            }
        }

        static int panEvents;

        public static string PanDrag(string delta)
        {
            string[] w = delta.Split(' ');
            DragGestureRecord drag = new DragGestureRecord();
            drag.deltaMove = new Vector2(float.Parse(w[0]), float.Parse(w[1]));
            drag.State = GestureState.InProgress;
            pan.OnPan -= CountPan;
            pan.OnPan += CountPan;
            pan.gameObject.SendMessage("OnDrag", drag);
            return "";
        }

        static void CountPan(TBPan sender, Vector3 move) { ++panEvents; }

        public static string PanState()
        {
            string text = V3(pan.transform.position) + " events " + panEvents;
            panEvents = 0;
            return text;
        }

        public static string Twist(string axis)
        {
            GameObject go = GestureCases.Root("Turned");
            TBTwistRotator rotator = go.AddComponent<TBTwistRotator>();
            rotator.rotationAxis = (TBTwistRotator.Axis)int.Parse(axis);
            TwistGestureRecord twist = new TwistGestureRecord();
            twist.deltaRotation = 90f;
            go.SendMessage("OnTwist", twist);
            Vector3 up = go.transform.rotation * Vector3.up;
            return "(" + F(Mathf.Round(up.x)) + "," + F(Mathf.Round(up.y)) + "," + F(Mathf.Round(up.z)) + ")";
        }

        // The rig beside an existing manager, with a log on the rig and on each of its nodes.

        public static void Rig()
        {
            GameObject go = GestureCases.Root("Rig");
            go.AddComponent<GestureLog>();
            go.AddComponent<TBGestureRig>();
        }

        public static string RigNodes()
        {
            Transform rig = Find("Rig").transform;
            List<string> names = new List<string>();
            for (int i = 0; i < rig.childCount; ++i)
            {
                Transform node = rig.GetChild(i);
                node.gameObject.AddComponent<GestureLog>();
                names.Add(node.name + ":" + node.GetComponents<MonoBehaviour>().Length);
            }
            return string.Join(" ", names.ToArray());
        }

        public static string Managers() { return Object.FindObjectsOfType(typeof(TouchGestures)).Length.ToString(); }
    }
}
