// Script classes whose fields the engine saves and loads in the field tests.
using System;
using System.Collections.Generic;
using System.Text;

namespace NorvaEngine.Tests
{
    public enum SmallEnum : byte { A, B, C }
    public enum PlainEnum { X, Y = 7 }
    public enum LongEnum : long { P, Q }

    [Serializable]
    public class Inner
    {
        public float weight = 0.5f;
        public string label = "inner";
        public GameObject link;
    }

    [Serializable]
    public struct Pair
    {
        public int a;
        public Vector2 b;
    }

    static class Show
    {
        public static string List<T>(IList<T> items)
        {
            if (items == null)
                return "null";
            var text = new StringBuilder("[");
            foreach (T item in items)
                text.Append(item == null ? "null" : item.ToString()).Append(';');
            return text.Append(']').ToString();
        }
        public static string Obj(Object o) { return o == null ? "null" : o.GetInstanceID().ToString(); }
        public static string M(Matrix4x4 m)
        {
            var text = new StringBuilder();
            for (int i = 0; i < 16; ++i)
                text.Append(m[i]).Append(',');
            return text.ToString();
        }
        public static string InnerText(Inner i) { return i == null ? "null" : i.weight + "/" + i.label + "/" + Obj(i.link); }
    }

    // One field of every kind, and fields that must not be saved.
    public class AllKinds : MonoBehaviour
    {
        public bool flag;
        public byte small;
        public sbyte signedSmall;
        public int count;
        public float ratio;
        public double precise;
        public string text;
        public Vector2 v2;
        public Vector3 v3;
        public Vector4 v4;
        public Rect rect;
        public Quaternion rotation;
        public Matrix4x4 matrix;
        public Bounds bounds;
        public Color color;
        public Color32 color32;
        public SmallEnum smallEnum;
        public PlainEnum plainEnum;
        public Inner inner;
        public Pair pair;
        public GameObject target;
        public Transform place;
        public bool[] flags;
        public int[] numbers;
        public string[] words;
        public Vector3[] points;
        public Matrix4x4[] matrices;
        public List<long> longs;
        public List<short> shorts;
        public List<float> floats;
        public List<string> names;
        public GameObject[] targets;
        public List<Inner> inners;
        public Pair[] pairs;
        [SerializeField] private int kept;

        public static int shared;
        public readonly int fixedValue = 3;
        [NonSerialized] public int skipped;
        private int hidden;
        public long bigNumber;
        public uint unsignedNumber;
        public short shortNumber;
        public char letter;
        public long[] bigNumbers;
        public Action callback;

        public void Fill(GameObject a, GameObject b)
        {
            flag = true; small = 200; signedSmall = -5; count = -123456; ratio = 1.5f; precise = 2.25;
            text = "h\u00e9llo"; v2 = new Vector2(1, 2); v3 = new Vector3(3, 4, 5); v4 = new Vector4(6, 7, 8, 9);
            rect = new Rect(10, 11, 12, 13); rotation = new Quaternion(0.5f, 0.25f, 0.125f, 1);
            for (int i = 0; i < 16; ++i) matrix[i] = i;
            bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(8, 10, 12));
            color = new Color(0.25f, 0.5f, 0.75f, 1); color32 = new Color32(10, 20, 30, 40);
            smallEnum = SmallEnum.C; plainEnum = PlainEnum.Y;
            inner = new Inner { weight = 4, label = "in", link = b };
            pair = new Pair { a = 77, b = new Vector2(-1, -2) };
            target = a; place = b.transform;
            flags = new[] { true, false, true }; numbers = new[] { 1, 2, 3 }; words = new[] { "ab", null, "" };
            points = new[] { new Vector3(1, 1, 1), new Vector3(2, 2, 2) };
            matrices = new Matrix4x4[1]; for (int i = 0; i < 16; ++i) matrices[0][i] = 100 + i;
            longs = new List<long>(8) { 1L << 40, -2 }; shorts = new List<short> { 1, -1, 300 };
            floats = new List<float> { 0.5f }; names = new List<string> { "x", "yz" };
            targets = new[] { a, null, b }; inners = new List<Inner> { new Inner { weight = 9, label = "e" } };
            pairs = new[] { new Pair { a = 1, b = new Vector2(2, 3) }, new Pair { a = 4, b = new Vector2(5, 6) } };
            kept = 42;
            skipped = 9; hidden = 9; bigNumber = 9; unsignedNumber = 9; shortNumber = 9; letter = 'q'; bigNumbers = new long[] { 9 };
        }

        public string Describe()
        {
            var t = new StringBuilder();
            t.Append(flag).Append('|').Append(small).Append('|').Append(signedSmall).Append('|').Append(count).Append('|')
             .Append(ratio).Append('|').Append(precise).Append('|').Append(text ?? "null").Append('|').Append(v2).Append('|')
             .Append(v3).Append('|').Append(v4).Append('|').Append(rect).Append('|').Append(rotation).Append('|')
             .Append(Show.M(matrix)).Append('|').Append(bounds).Append('|').Append(color).Append('|').Append(color32).Append('|')
             .Append(smallEnum).Append('|').Append(plainEnum).Append('|').Append(Show.InnerText(inner)).Append('|')
             .Append(pair.a).Append(pair.b).Append('|').Append(Show.Obj(target)).Append('|').Append(Show.Obj(place)).Append('|')
             .Append(Show.List(flags)).Append(Show.List(numbers)).Append(Show.List(words)).Append(Show.List(points))
             .Append(matrices == null ? "null" : matrices.Length + ":" + (matrices.Length > 0 ? Show.M(matrices[0]) : "")).Append('|')
             .Append(Show.List(longs)).Append(Show.List(shorts)).Append(Show.List(floats)).Append(Show.List(names)).Append('|');
            if (targets == null) t.Append("null"); else foreach (var g in targets) t.Append(Show.Obj(g)).Append(';');
            t.Append('|');
            if (inners == null) t.Append("null"); else foreach (var i in inners) t.Append(Show.InnerText(i)).Append(';');
            t.Append('|');
            if (pairs == null) t.Append("null"); else foreach (var p in pairs) t.Append(p.a).Append(p.b).Append(';');
            t.Append('|').Append(kept);
            return t.ToString();
        }

        public string Unsaved()
        {
            return skipped + "," + hidden + "," + bigNumber + "," + unsignedNumber + "," + shortNumber + "," + (int)letter + "," +
                   (bigNumbers == null ? "null" : bigNumbers.Length.ToString());
        }
    }

    // No serialized fields: the script component's own fields alone.
    public class NoFields : MonoBehaviour
    {
        public static int shared;
    }

    // The byte layouts of single kinds, one class per case.
    public class BoolIntBool : MonoBehaviour { public bool a = true; public int b = 0x01020304; public bool c = true; }
    public class FloatVector : MonoBehaviour { public float f = 1; public Vector3 v = new Vector3(2, 3, 4); }
    public class ByteVector : MonoBehaviour { public byte b = 7; public Vector3 v = new Vector3(2, 3, 4); }
    public class OneString : MonoBehaviour { public string s = "abc"; }
    public class NullString : MonoBehaviour { public string s; }
    public class NullIntArray : MonoBehaviour { public int[] values; }
    public class IntListCapacity : MonoBehaviour { public List<int> values = new List<int>(8) { 5, 6, 7 }; }
    public class BoolArray : MonoBehaviour { public bool[] values = { true, false, true }; }
    public class ShortList : MonoBehaviour { public List<short> values = new List<short> { 1, 2, 3 }; }
    public class StringArray : MonoBehaviour { public string[] values = { "ab", null, "" }; }
    public class MatrixField : MonoBehaviour
    {
        public Matrix4x4 m;
        public MatrixField() { for (int i = 0; i < 16; ++i) m[i] = i; }
    }

    // Private fields saved by the class attribute.
    [SerializePrivateVariables]
    public class PrivateSaved : MonoBehaviour
    {
        int a = 1;
        public void Set(int value) { a = value; }
        public int Get() { return a; }
    }

    // Arrays and lists read in place.
    public class InPlace : MonoBehaviour
    {
        public int[] numbers = { 1, 2, 3 };
        public List<long> longs = new List<long>(4) { 1, 2 };
        public List<float> floats;
        public Inner[] inners = { new Inner(), null };
        [NonSerialized] public int[] keptNumbers;
        public void Remember() { keptNumbers = numbers; }
        public string SameArray() { return ReferenceEquals(keptNumbers, numbers) ? "same" : "new"; }
        public string LongCapacity() { return longs.Capacity.ToString(); }
        public string Describe()
        {
            var t = new StringBuilder(Show.List(numbers) + Show.List(longs) + Show.List(floats) + inners.Length);
            if (inners.Length > 0)
                t.Append(':');
            foreach (var i in inners)
                t.Append(Show.InnerText(i)).Append(';');
            return t.ToString();
        }
    }

    // A composition cycle through a list of its own class.
    [Serializable]
    public class TreeNode
    {
        public int value;
        public List<TreeNode> children;
    }

    public class Cyclic : MonoBehaviour
    {
        public TreeNode root;
    }

    [Serializable] public class Level8 { public int number = 8; public string name = "eight"; public Inner deeper; public int[] more; }
    [Serializable] public class Level7 { public Level8 next; }
    [Serializable] public class Level6 { public Level7 next; }
    [Serializable] public class Level5 { public Level6 next; }
    [Serializable] public class Level4 { public Level5 next; }
    [Serializable] public class Level3 { public Level4 next; }
    [Serializable] public class Level2 { public Level3 next; }
    [Serializable] public class Level1 { public Level2 next; }
    public class NineDeep : MonoBehaviour { public Level1 next; }

    public class BadEnum : MonoBehaviour { public LongEnum value; public int after = 1; }

    // References to engine objects, for wrong-class and cloning cases.
    public class Links : MonoBehaviour
    {
        public Transform child;
        public GameObject childObject;
        public GameObject outside;
        public List<Transform> children;
        public Inner inner = new Inner();
        public Links self;
        public int number;
    }

    public class Callbacks : MonoBehaviour, ISerializationCallbackReceiver
    {
        public int value;
        public static int before;
        public static int after;
        public void OnBeforeSerialize() { ++before; }
        public void OnAfterDeserialize() { ++after; }
        public static void ResetCounts() { before = 0; after = 0; }
        public static string Counts() { return before + "," + after; }
    }

    // A scriptable object carries its fields the same way.
    public class Settings : ScriptableObject
    {
        public int level = 3;
        public string title = "settings";
    }
}

namespace NorvaEngine.Tests
{
    // Twenty mixed fields, for the read and write benchmark.
    public class BenchTwenty : MonoBehaviour
    {
        public int i1 = 1, i2 = 2, i3 = 3, i4 = 4, i5 = 5;
        public float f1 = 1, f2 = 2, f3 = 3, f4 = 4, f5 = 5;
        public bool b1 = true, b2;
        public string s1 = "bench", s2 = "twenty fields";
        public Vector3 v1 = new Vector3(1, 2, 3), v2 = new Vector3(4, 5, 6);
        public Quaternion q = new Quaternion(0, 0, 0, 1);
        public Color c = new Color(1, 0.5f, 0.25f, 1);
        public PlainEnum e = PlainEnum.Y;
        public double d = 0.125;

        // The same fields copied by assignments, element by element.
        public static void CopyAll(BenchTwenty[] from, BenchTwenty[] to)
        {
            for (int n = 0; n < from.Length; ++n)
            {
                BenchTwenty s = from[n], t = to[n];
                t.i1 = s.i1; t.i2 = s.i2; t.i3 = s.i3; t.i4 = s.i4; t.i5 = s.i5;
                t.f1 = s.f1; t.f2 = s.f2; t.f3 = s.f3; t.f4 = s.f4; t.f5 = s.f5;
                t.b1 = s.b1; t.b2 = s.b2; t.s1 = s.s1; t.s2 = s.s2;
                t.v1 = s.v1; t.v2 = s.v2; t.q = s.q; t.c = s.c; t.e = s.e; t.d = s.d;
            }
        }
    }
}

namespace NorvaEngine.Tests
{
    // Loaded from a data file: references by file and path ID.
    public class FileFields : MonoBehaviour
    {
        public int number;
        public string title;
        public TextAsset notes;
        public Transform wrong;

        public string Describe()
        {
            return number + "|" + title + "|" + (notes == null ? "null" : notes.name) + "|" + (wrong == null ? "null" : "set");
        }
    }
}

namespace NorvaEngine.Tests
{
    // The builtin wrapper classes and the layer mask, single and in arrays and lists.
    public class BuiltinKinds : MonoBehaviour
    {
        public LayerMask mask;
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset offset;
        public GUIStyle style;
        public LayerMask[] masks;
        public List<AnimationCurve> curves;
        public Gradient[] gradients;
        public RectOffset[] offsets;
        public List<GUIStyle> styles;
        public int after = -1;

        public void Fill()
        {
            mask = 0x00F00F01;
            curve = new AnimationCurve(new Keyframe(2, 3, 0.5f, -0.5f), new Keyframe(0, 1));
            gradient = new Gradient();
            gradient.SetKeys(new[] { new GradientColorKey(new Color(1, 0, 0), 0), new GradientColorKey(new Color(0, 0, 1), 1) },
                             new[] { new GradientAlphaKey(1, 0), new GradientAlphaKey(0.2f, 0.5f), new GradientAlphaKey(0, 1) });
            offset = new RectOffset(1, -2, 3, 40000);
            style = new GUIStyle { name = "label", fontSize = 14, wordWrap = true };
            masks = new LayerMask[] { 1, -1 };
            curves = new List<AnimationCurve> { new AnimationCurve(new Keyframe(1, 2)), null };
            gradients = new[] { new Gradient() };
            offsets = new[] { new RectOffset(5, 6, 7, 8), null };
            styles = new List<GUIStyle> { new GUIStyle { name = "a" } };
            after = 99;
        }

        static string Keys(AnimationCurve c)
        {
            if (c == null)
                return "null";
            var t = new StringBuilder();
            foreach (var k in c.keys)
                t.Append(k.time).Append(',').Append(k.value).Append(',').Append(k.inTangent).Append(',').Append(k.outTangent).Append(';');
            return t.ToString();
        }

        static string Grad(Gradient g)
        {
            if (g == null)
                return "null";
            var t = new StringBuilder();
            foreach (var k in g.colorKeys)
                t.Append(k.color).Append('@').Append(k.time).Append(';');
            foreach (var k in g.alphaKeys)
                t.Append(k.alpha).Append('@').Append(k.time).Append(';');
            return t.ToString();
        }

        static string Style(GUIStyle s) { return s == null ? "null" : s.name + "/" + s.fontSize + "/" + s.wordWrap; }

        public string Describe()
        {
            var t = new StringBuilder();
            t.Append(mask.value).Append('|').Append(Keys(curve)).Append('|').Append(Grad(gradient)).Append('|')
             .Append(offset == null ? "null" : offset.ToString()).Append('|').Append(Style(style)).Append('|');
            if (masks != null) foreach (var m in masks) t.Append(m.value).Append(';');
            t.Append('|');
            if (curves != null) foreach (var c in curves) t.Append(Keys(c)).Append('/');
            t.Append('|');
            if (gradients != null) foreach (var g in gradients) t.Append(Grad(g)).Append('/');
            t.Append('|');
            if (offsets != null) foreach (var o in offsets) t.Append(o == null ? "null" : o.ToString()).Append('/');
            t.Append('|');
            if (styles != null) foreach (var s in styles) t.Append(Style(s)).Append('/');
            return t.Append('|').Append(after).ToString();
        }
    }

    public class NullCurve : MonoBehaviour
    {
        public AnimationCurve curve;
        public int after = 7;
    }

    public class LayerMasks : MonoBehaviour
    {
        public LayerMask mask = 0x00F0;
        public List<LayerMask> masks = new List<LayerMask> { 1, unchecked((int)0x80000000) };
    }

    public class StyleArray : MonoBehaviour
    {
        public GUIStyle[] styles = { new GUIStyle { name = "first" }, new GUIStyle { name = "second" } };
        [NonSerialized] public GUIStyle[] kept;
        [NonSerialized] public GUIStyle keptFirst;
        public void Remember() { kept = styles; keptFirst = styles[0]; }
        public string Same() { return (ReferenceEquals(kept, styles) ? "same" : "new") + "," + (ReferenceEquals(keptFirst, styles[0]) ? "same" : "new"); }
        public string Names()
        {
            var t = new StringBuilder();
            foreach (var s in styles)
                t.Append(s == null ? "null" : s.name).Append(';');
            return t.ToString();
        }
    }

    public class OffsetArray : MonoBehaviour
    {
        public RectOffset[] offsets = { new RectOffset(1, 2, 3, 4), null, new RectOffset(5, 6, 7, 8) };
        public string Nulls() { return (offsets[0] == null) + "," + (offsets[1] == null) + "," + (offsets[2] == null); }
    }

    public class StyleAndGradient : MonoBehaviour
    {
        public GUIStyle style = new GUIStyle();
        public Gradient gradient = new Gradient();
        public List<GUIStyle> styles = new List<GUIStyle> { new GUIStyle(), null };
    }

    public class OneStyle : MonoBehaviour
    {
        public GUIStyle style;
    }

    // Sixty-four named styles, for the builtin class benchmark.
    public class BenchStyles : MonoBehaviour
    {
        public GUIStyle[] styles = new GUIStyle[64];

        public BenchStyles()
        {
            for (int i = 0; i < styles.Length; ++i)
                styles[i] = new GUIStyle { name = "style" + i, fontSize = i };
        }
    }
}
