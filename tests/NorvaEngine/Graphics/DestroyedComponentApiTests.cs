// Text meshes and behaviours raise the null-reference exception for a
// receiver whose native object is gone, before anything else happens.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class DestroyedComponentApiTests
    {
        static TextMesh DestroyedText()
        {
            TextMesh text = new GameObject("Label").AddComponent<TextMesh>();
            Object.DestroyImmediate(text.gameObject);
            return text;
        }

        static Behaviour DestroyedBehaviour()
        {
            Behaviour behaviour = new GameObject("Sky").AddComponent<Skybox>();
            Object.DestroyImmediate(behaviour.gameObject);
            return behaviour;
        }

        static readonly Action<TextMesh>[] TextCalls = {
            t => { string s = t.text; },
            t => t.text = "gone",
            t => { Font f = t.font; },
            t => t.font = null,
            t => t.fontSize = 12,
            t => { FontStyle s = t.fontStyle; },
            t => t.offsetZ = 1f,
            t => { TextAlignment a = t.alignment; },
            t => t.anchor = TextAnchor.MiddleCenter,
            t => { float c = t.characterSize; },
            t => t.lineSpacing = 2f,
            t => { float s = t.tabSize; },
            t => t.richText = false,
            t => { Color c = t.color; },
            t => t.color = Color.red,
        };

        static readonly Action<Behaviour>[] BehaviourCalls = {
            b => { bool e = b.enabled; },
            b => b.enabled = false,
            b => { bool a = b.isActiveAndEnabled; },
        };

        [Test]
        public void TextMeshCallsRaise()
        {
            for (int call = 0; call < TextCalls.Length; call++)
            {
                TextMesh text = DestroyedText();
                Assert.Throws<NullReferenceException>(() => TextCalls[call](text), "text mesh call " + call);
            }
        }

        [Test]
        public void BehaviourCallsRaiseWithAnEmptyMessage()
        {
            for (int call = 0; call < BehaviourCalls.Length; call++)
            {
                Behaviour behaviour = DestroyedBehaviour();
                NullReferenceException raised =
                    Assert.Throws<NullReferenceException>(() => BehaviourCalls[call](behaviour), "behaviour call " + call);
                Assert.AreEqual("", raised.Message, "behaviour call " + call);
            }
        }
    }
}
