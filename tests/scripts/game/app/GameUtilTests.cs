// The game-object and preference utilities, the letterbox fitter and the path
// graph's obstacles.
using System.Collections.Generic;
using NUnit.Framework;
using Pathfinding;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GameUtilTests
    {
        readonly List<Object> made = new List<Object>();

        T Keep<T>(T engineObject) where T : Object
        {
            made.Add(engineObject);
            return engineObject;
        }

        [TearDown]
        public void Clean()
        {
            foreach (Object engineObject in made)
                if (engineObject != null)
                    Object.DestroyImmediate(engineObject, true);
            made.Clear();
        }

        [Test]
        public void DestroyingWalksObjectsComponentsAndCollections()
        {
            GameObject first = Keep(new GameObject("first"));
            GameObject second = Keep(new GameObject("second"));
            var textures = new[] { Keep(new Texture2D(2, 2)), Keep(new Texture2D(2, 2)) };
            var table = new Dictionary<int, GameObject> { { 1, Keep(new GameObject("valued")) } };
            GameUtil.DestroyObjects(first, second.transform, textures, null, table);
            Assert.IsTrue(textures[0] == null && textures[1] == null);
            Assert.IsFalse(first == null);
            GameFrames.Step(GameFrames.Frame, 0);
            Assert.IsTrue(first == null && second == null && table[1] == null);
        }

        [Test]
        public void ADuplicateIsASiblingWithTheOriginalsNameAndPlacement()
        {
            GameObject original = Keep(new GameObject("pet"));
            original.transform.localPosition = new Vector3(1, 2, 3);
            original.transform.localScale = new Vector3(2, 2, 2);
            GameObject copy = Keep(GameUtil.Duplicate(original));
            Assert.AreEqual("pet", copy.name);
            Assert.IsNull(copy.transform.parent);
            Assert.AreEqual(new Vector3(1, 2, 3), copy.transform.localPosition);
            Assert.AreEqual(new Vector3(2, 2, 2), copy.transform.localScale);
            GameObject parent = Keep(new GameObject("parent"));
            GameObject under = Keep(GameUtil.InstantiateAt(original, new Vector3(5, 0, 0), parent.transform));
            Assert.AreSame(parent.transform, under.transform.parent);
            Assert.AreEqual(5f, under.transform.position.x, 1e-5f);
        }

        [Test]
        public void ActivationWalksChildrenAndSkipsTheDestroyed()
        {
            GameObject root = Keep(new GameObject("root"));
            GameObject child = Keep(new GameObject("child"));
            child.transform.parent = root.transform;
            GameUtil.SetActive(false, root);
            Assert.IsFalse(GameUtil.IsActive(child));
            GameUtil.SetActive(true, root);
            Assert.IsTrue(GameUtil.IsActive(child.transform));
            GameObject gone = new GameObject("gone");
            Transform goneTransform = gone.transform;
            Object.DestroyImmediate(gone);
            GameUtil.SetActiveOwner(false, goneTransform);
            GameUtil.SetActiveAll(false, null);
            GameUtil.SetActiveInCollection(false, new object[] { child.transform, new[] { root.transform } });
            Assert.IsFalse(child.activeSelf);
            Assert.IsFalse(root.activeSelf);
        }

        [Test]
        public void PreferenceWritesAreKept()
        {
            GameUtil.SetPrefInt("game-util-int", 41);
            GameUtil.SetPrefString("game-util-text", "kept");
            Assert.AreEqual(41, GameUtil.GetPrefInt("game-util-int"));
            Assert.AreEqual("kept", GameUtil.GetPrefString("game-util-text"));
            Assert.IsTrue(GameUtil.HasPref("game-util-int"));
            Assert.AreEqual(0, GameUtil.GetPrefInt("game-util-absent"));
        }

        [Test]
        public void TheFitterLetterboxesOnlyANarrowerScreen()
        {
            GameObject holder = Keep(new GameObject("fitter"));
            var camera = holder.AddComponent<Camera>();
            var fitter = holder.AddComponent<LetterboxCameraFitter>();
            fitter.mainCamera = camera;
            Rect before = camera.rect;
            Assert.IsFalse(ScreenUtil.UpdateUiScale(1024, 768));
            Assert.AreEqual(1f, ScreenUtil.uiScale);
            fitter.Apply(false);
            Assert.AreEqual(before, camera.rect);
            Assert.IsTrue(ScreenUtil.UpdateUiScale(1024, 1024));
            Assert.AreEqual(0.75f, ScreenUtil.uiScale, 1e-6f);
            fitter.Apply(true);
            Assert.AreEqual(0.125f, camera.rect.y, 1e-6f);
            Assert.AreEqual(0.75f, camera.rect.height, 1e-6f);
            Assert.AreEqual(before.width, camera.rect.width);
        }

        [Test]
        public void ObstaclesCarveTheGraphOverTheirColliderAndFreeItWhenRemoved()
        {
            GameObject graph = Keep(new GameObject("graph"));
            var path = graph.AddComponent<AstarPath>();
            Assert.AreSame(path, AstarPath.active);
            GameObject crate = Keep(new GameObject("crate"));
            crate.AddComponent<BoxCollider>();
            crate.transform.position = new Vector3(4, 0, 2);
            GameObject elsewhere = Keep(new GameObject("elsewhere"));
            elsewhere.AddComponent<BoxCollider>();
            PathGraphUtil.RefreshObstacle(elsewhere);
            PathGraphUtil.RefreshObstacle(crate);
            Assert.AreEqual(0, path.CarvedCount);
            crate.layer = LayerMask.NameToLayer(PathGraphUtil.ObstacleLayer);
            PathGraphUtil.RefreshObstacle(crate);
            Assert.AreEqual(1, path.CarvedCount);
            Assert.AreEqual(new Vector3(4, 0, 2), path.CarvedBounds(0).center);
            PathGraphUtil.RemoveObstacle(crate);
            Assert.AreEqual(1, path.CarvedCount);
            GameFrames.Run(2);
            Assert.IsTrue(crate == null);
            Assert.AreEqual(0, path.CarvedCount);
        }
    }
}
