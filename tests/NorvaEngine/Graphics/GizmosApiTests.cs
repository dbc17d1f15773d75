// Gizmos are never drawn here: every member takes any argument, null included,
// and the state reads its fixed values whatever was set.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GizmosApiTests
    {
        [Test]
        public void ColourAndMatrixKeepTheirFixedValues()
        {
            Gizmos.color = Color.red;
            Assert.AreEqual(Color.white, Gizmos.color);
            Gizmos.matrix = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, Vector3.one);
            Assert.AreEqual(Matrix4x4.identity, Gizmos.matrix);
        }

        [Test]
        public void EveryDrawingMemberTakesNulls()
        {
            Vector3 at = new Vector3(1, 2, 3);
            Rect rect = new Rect(0, 0, 16, 16);
            Gizmos.DrawRay(new Ray(at, Vector3.zero));
            Gizmos.DrawRay(at, Vector3.zero);
            Gizmos.DrawLine(at, at);
            Gizmos.DrawWireSphere(at, -1f);
            Gizmos.DrawSphere(at, 0f);
            Gizmos.DrawWireCube(at, Vector3.zero);
            Gizmos.DrawCube(at, Vector3.one);
            Gizmos.DrawIcon(at, null);
            Gizmos.DrawIcon(at, null, false);
            Gizmos.DrawGUITexture(rect, null);
            Gizmos.DrawGUITexture(rect, null, null);
            Gizmos.DrawGUITexture(rect, null, 1, 2, 3, 4);
            Gizmos.DrawGUITexture(rect, null, 1, 2, 3, 4, null);
            Gizmos.DrawFrustum(at, 60f, 10f, 0.1f, 1.5f);
            Debug.DrawLine(at, at);
            Debug.DrawLine(at, at, Color.red);
            Debug.DrawLine(at, at, Color.red, 1f);
            Debug.DrawLine(at, at, Color.red, 1f, false);
            Debug.DrawRay(at, Vector3.up);
            Assert.AreEqual(Color.white, Gizmos.color);
        }
    }
}
