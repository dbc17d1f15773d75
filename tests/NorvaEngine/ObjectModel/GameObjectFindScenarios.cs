// Finding game objects by name path, creating one with components, the component
// shortcut properties and the display's buffers.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public class First : MonoBehaviour
    {
    }

    public class Second : MonoBehaviour
    {
    }

    public static class GameObjectFindScenarios
    {
        static GameObject Node(string name, GameObject parent)
        {
            GameObject go = new GameObject(name);
            if (parent != null)
                go.transform.parent = parent.transform;
            return go;
        }

        public static void FindBacktracksPastAnEarlierName()
        {
            GameObject lone = Node("pathA", null);
            GameObject holder = Node("pathA", null);
            GameObject target = Node("pathB", holder);
            GameObject deeper = Node("pathC", target);
            GameObject host = Node("pathHost", null);
            GameObject hostB = Node("pathB", host);
            try
            {
                Assert.AreEqual(target, GameObject.Find("pathA/pathB"));
                Assert.AreEqual(deeper, GameObject.Find("pathA/pathB/pathC"));
                Assert.AreEqual(target, GameObject.Find("/pathA/pathB"));
                Assert.AreEqual(hostB, GameObject.Find("/pathHost/pathB"));
                // Only roots answer an absolute path.
                Assert.IsNull(GameObject.Find("/pathB"));
                Assert.IsNull(GameObject.Find("pathA/pathMissing"));
                Assert.IsNull(GameObject.Find(""));
                Assert.IsNull(GameObject.Find("/"));

                // Only the root "pathA" without children is left: the path fails, the name alone finds it.
                Object.DestroyImmediate(holder);
                Object.DestroyImmediate(host);
                Assert.IsNull(GameObject.Find("pathA/pathB"));
                Assert.AreEqual(lone, GameObject.Find("pathA"));

                // Inactive game objects are passed over.
                lone.SetActive(false);
                Assert.IsNull(GameObject.Find("pathA"));
            }
            finally
            {
                Object.DestroyImmediate(lone);
            }
        }

        public static void ConstructorAddsComponentsInOrder()
        {
            GameObject go = new GameObject(null, typeof(Second), typeof(First));
            try
            {
                Assert.AreEqual("New Game Object", go.name);
                Component[] all = go.GetComponents(typeof(Component));
                Assert.AreEqual(3, all.Length);
                Assert.IsInstanceOf<Transform>(all[0]);
                Assert.IsInstanceOf<Second>(all[1]);
                Assert.IsInstanceOf<First>(all[2]);
                GameObject bare = new GameObject("bare", new Type[0]);
                Assert.AreEqual(1, bare.GetComponents(typeof(Component)).Length);
                Object.DestroyImmediate(bare);
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }

        public static void ShortcutsAnswerNullForKindsNotBuilt()
        {
            GameObject go = new GameObject("shortcuts", typeof(First));
            Component script = go.GetComponent<First>();
            try
            {
                Assert.IsNull(go.rigidbody);
                Assert.IsNull(go.camera);
                Assert.IsNull(go.renderer);
                Assert.IsNull(go.collider);
                Assert.IsNull(go.particleSystem);
                Assert.IsNull(script.light);
                Assert.IsNull(script.audio);
                Assert.IsNull(script.guiTexture);
                Assert.IsNull(script.hingeJoint);
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
            // The component's form needs its game object's handle to be live.
            Assert.Throws<NullReferenceException>(() => { object unused = script.rigidbody; });
            Assert.Throws<NullReferenceException>(() => { object unused = go.camera; });
        }

        // Read by the native side of the test.
        public static IntPtr ColorBuffer;
        public static IntPtr DepthBuffer;

        static IntPtr BufferPointer(RenderBuffer buffer)
        {
            FieldInfo field = typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance);
            return (IntPtr)field.GetValue(buffer);
        }

        public static void ReadDisplayBuffers()
        {
            ColorBuffer = BufferPointer(Display.main.colorBuffer);
            DepthBuffer = BufferPointer(Display.main.depthBuffer);
        }
    }
}
