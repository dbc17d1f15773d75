// The gesture kit's cases, run by name from the native tests: scene builders,
// the event log and the values the tests compare. The native side writes the
// touches into the engine's touch table and steps the frames.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using NorvaEngine;

namespace GestureTests
{
    public static class GestureCases
    {
        static readonly List<GameObject> made = new List<GameObject>();
        static GameObject recognizers;
        static readonly List<string> global = new List<string>();

        static string F(float v) { return GestureLog.F(v); }
        static string V(Vector2 v) { return GestureLog.V(v); }

        public static GameObject Root(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        public static void Clear()
        {
            TouchGestures.OnGestureEvent -= RecordGesture;
            TouchGestures.OnFingerEvent -= RecordFinger;
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    DestroyNow(made[i]);
            made.Clear();
            if (TouchGestures.Instance != null)
                DestroyNow(TouchGestures.Instance.gameObject);
            recognizers = null;
            GestureLog.log.Clear();
            global.Clear();
            TouchGestures.ScreenDensity = 0f;
        }

        static void DestroyNow(GameObject go) { NorvaEngine.Object.DestroyImmediate(go); }

        // The manager with the platform's provider, or the mouse's when asked.
        public static string Manager(string provider)
        {
            GameObject root = Root("Gestures");
            TouchGestures manager = root.AddComponent<TouchGestures>();
            if (provider == "mouse")
            {
                GameObject template = new GameObject("MouseTemplate");
                template.AddComponent<MouseInputProvider>();
                manager.UseInputProvider(template.GetComponent<InputProvider>());
                DestroyNow(template);
            }
            return manager.InstalledProvider.GetType().Name + " " + manager.FingerSlots;
        }

        static GameObject Recognizers()
        {
            if (recognizers == null)
            {
                recognizers = Root("Recognizers");
                recognizers.AddComponent<GestureLog>();
            }
            return recognizers;
        }

        static void SetField(Component component, string assignment)
        {
            int eq = assignment.IndexOf('=');
            string name = assignment.Substring(0, eq), text = assignment.Substring(eq + 1);
            FieldInfo field = component.GetType().GetField(name, BindingFlags.Public | BindingFlags.Instance);
            if (field == null)
                throw new ArgumentException("no field " + name + " on " + component.GetType().Name);
            Type type = field.FieldType;
            object value;
            if (type.IsEnum)
                value = Enum.Parse(type, text);
            else if (type == typeof(string))
                value = text;
            else
                value = Convert.ChangeType(text, type, CultureInfo.InvariantCulture);
            field.SetValue(component, value);
        }

        static Component AddConfigured(GameObject holder, string setup)
        {
            string[] words = setup.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
            Type type = typeof(TouchGestures).Assembly.GetType(words[0]);
            if (type == null)
                throw new ArgumentException("no kit class " + words[0]);
            Component component = holder.AddComponent(type);
            for (int i = 1; i < words.Length; ++i)
                SetField(component, words[i]);
            return component;
        }

        // "Kind field=value ...": a recognizer or detector on the logging object.
        public static void Add(string setup) { AddConfigured(Recognizers(), setup); }

        // "Kind field=value ...": changes the kind's component on the logging object.
        public static void Configure(string setup)
        {
            string[] words = setup.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
            Component component = Recognizers().GetComponent(typeof(TouchGestures).Assembly.GetType(words[0]));
            for (int i = 1; i < words.Length; ++i)
                SetField(component, words[i]);
        }

        public static string Log()
        {
            string text = string.Join(" | ", GestureLog.log.ToArray());
            GestureLog.log.Clear();
            return text;
        }

        // Units and directions.

        public static string Density() { return F(TouchGestures.ScreenDensity); }

        public static string Centimeters(string text)
        {
            float cm = float.Parse(text, CultureInfo.InvariantCulture);
            return TouchGestures.Convert(cm, LengthUnit.Centimeters, LengthUnit.Pixels).ToString("0.0000", CultureInfo.InvariantCulture);
        }

        public static string Units()
        {
            TouchGestures.ScreenDensity = 100f;
            return F(TouchGestures.Convert(2f, LengthUnit.Inches, LengthUnit.Pixels)) + " " +
                   F(TouchGestures.Convert(254f, LengthUnit.Pixels, LengthUnit.Centimeters)) + " " +
                   F(TouchGestures.Convert(7f, (LengthUnit)9, LengthUnit.Pixels)) + " " + F(50f.ToInches()) + " " +
                   V(new Vector2(100f, 200f).ToCentimeters()) + " " + LengthUnit.Pixels.ShortName() + " " +
                   LengthUnit.Centimeters.ShortName() + " " + ((LengthUnit)7).ShortName();
        }

        // "degrees tolerance" -> the direction of a unit vector at that angle; "zero" for the zero vector.
        public static string Direction(string text)
        {
            string[] words = text.Split(' ');
            float tolerance = float.Parse(words[1], CultureInfo.InvariantCulture);
            if (words[0] == "zero")
                return TouchGestures.GetSwipeDirection(Vector2.zero, tolerance).ToString();
            double radians = double.Parse(words[0], CultureInfo.InvariantCulture) * Math.PI / 180.0;
            Vector2 v = new Vector2((float)Math.Cos(radians), (float)Math.Sin(radians));
            return TouchGestures.GetSwipeDirection(v, tolerance).ToString();
        }

        public static string Geometry()
        {
            return F(TouchGestures.WrapDegrees(-30f)) + " " + F(TouchGestures.WrapDegrees(725f)) + " " +
                   F(TouchGestures.TurnAngle(Vector2.right, Vector2.up) * Mathf.Rad2Deg) + " " +
                   F(TouchGestures.TurnAngle(Vector2.up, Vector2.right) * Mathf.Rad2Deg);
        }

        // Fingers.

        public static string Fingers()
        {
            List<string> parts = new List<string>();
            TouchGestures manager = TouchGestures.Instance;
            for (int i = 0; i < manager.FingerSlots; ++i)
            {
                TouchGestures.Finger f = TouchGestures.FingerAt(i);
                if (f.IsDown || f.WasDown)
                    parts.Add(f + ":" + f.phase + V(f.position) + (f.moved ? " moved" : ""));
            }
            return string.Join(" ", parts.ToArray());
        }

        public static void VetoLeftHalf() { TouchGestures.TouchVeto = (index, at) => at.x >= 512f; }

        public static string Clusters()
        {
            FingerClusterManager clusters = TouchGestures.SharedClusterManager;
            clusters.Refresh();
            List<string> parts = new List<string>();
            foreach (FingerClusterManager.Cluster c in clusters.LiveClusters)
            {
                List<string> members = new List<string>();
                foreach (TouchGestures.Finger f in c.fingers)
                    members.Add(f.Index.ToString(CultureInfo.InvariantCulture));
                parts.Add(c.id + ":[" + string.Join(",", members.ToArray()) + "]");
            }
            return string.Join(" ", parts.ToArray());
        }

        // The global events, recorded beside the messages.

        static void RecordGesture(Gesture g) { global.Add("gesture:" + g.GetType().Name); }
        static void RecordFinger(FingerEvent e) { global.Add("finger:" + e.Name); }

        public static void WatchGlobal()
        {
            TouchGestures.OnGestureEvent += RecordGesture;
            TouchGestures.OnFingerEvent += RecordFinger;
        }

        public static string Global()
        {
            string text = string.Join(" ", global.ToArray());
            global.Clear();
            return text;
        }

        // Shapes.

        static readonly Dictionary<string, PointCloudTemplate> shapes = new Dictionary<string, PointCloudTemplate>();

        // "name stroke:x,y stroke:x,y ..." -> the template, registered with the
        // point-cloud recognizer on the logging object; answers what RegisterTemplate did.
        public static string Shape(string setup)
        {
            string[] words = setup.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
            PointCloudTemplate template = (PointCloudTemplate)ScriptableObject.CreateInstance(typeof(PointCloudTemplate));
            template.name = words[0];
            template.StartPoints();
            for (int i = 1; i < words.Length; ++i)
            {
                string[] parts = words[i].Split(':', ',');
                template.AppendPoint(int.Parse(parts[0], CultureInfo.InvariantCulture), float.Parse(parts[1], CultureInfo.InvariantCulture),
                                     float.Parse(parts[2], CultureInfo.InvariantCulture));
            }
            template.FinishPoints();
            shapes[template.name] = template;
            PointCloudRegognizer recognizer = Recognizers().GetComponent<PointCloudRegognizer>();
            return recognizer.RegisterTemplate(template).ToString();
        }

        // "x,y x,y ...|x,y x,y ...|start" -> the greedy distance from the first
        // cloud to the second, in full precision.
        public static string CloudDistance(string setup)
        {
            string[] parts = setup.Split('|');
            List<PointCloudRegognizer.Point>[] clouds = new List<PointCloudRegognizer.Point>[2];
            for (int c = 0; c < 2; ++c)
            {
                clouds[c] = new List<PointCloudRegognizer.Point>();
                foreach (string word in parts[c].Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries))
                {
                    string[] xy = word.Split(',');
                    clouds[c].Add(new PointCloudRegognizer.Point(0, float.Parse(xy[0], CultureInfo.InvariantCulture),
                                                                 float.Parse(xy[1], CultureInfo.InvariantCulture)));
                }
            }
            int start = int.Parse(parts[2], CultureInfo.InvariantCulture);
            return PointCloudRegognizer.CloudDistance(clouds[0], clouds[1], start).ToString("R", CultureInfo.InvariantCulture);
        }

        public static string RegisterAgain(string name)
        {
            return Recognizers().GetComponent<PointCloudRegognizer>().RegisterTemplate(shapes[name]).ToString();
        }

        public static string TemplatePoints(string name)
        {
            PointCloudTemplate template = shapes[name];
            List<string> parts = new List<string>();
            for (int i = 0; i < template.PointCount; ++i)
                parts.Add(template.PointStroke(i) + ":" + Exact(template.PointPosition(i)));
            return F(template.Width) + " " + F(template.Height) + " " + template.StrokeCount + " " + string.Join(" ", parts.ToArray());
        }

        static string Exact(Vector2 v)
        {
            return v.x.ToString("R", CultureInfo.InvariantCulture) + "," + v.y.ToString("R", CultureInfo.InvariantCulture);
        }

        // The last drawn stroke's raw samples, its normalised cloud, and its
        // greedy distance to every registered template, in full precision.
        public static string LastStroke()
        {
            PointCloudRegognizer recognizer = Recognizers().GetComponent<PointCloudRegognizer>();
            PointCloudGestureRecord g = recognizer.GesturePool[0];
            List<string> raw = new List<string>();
            foreach (PointCloudRegognizer.Point p in g.rawPoints)
                raw.Add(Exact(p.position));
            List<string> distances = new List<string>();
            foreach (KeyValuePair<string, PointCloudTemplate> pair in shapes)
            {
                PointCloudRegognizer.NormalizedTemplate n = recognizer.NormalizedTemplateOf(pair.Value);
                if (n != null && g.normalizedPoints.Count > 0)
                    distances.Add(pair.Key + "=" + PointCloudRegognizer.GreedyCloudMatch(g.normalizedPoints, n.points).ToString("R", CultureInfo.InvariantCulture));
            }
            return "raw " + string.Join(" ", raw.ToArray()) + "\ndistances " + string.Join(" ", distances.ToArray()) + "\nmatch " +
                   (g.recognizedTemplate != null ? g.recognizedTemplate.name : "none") + " " +
                   g.matchDistance.ToString("R", CultureInfo.InvariantCulture) + " " + F(g.matchScore);
        }
    }
}
