// The navigation API as scripts use it inside the engine: paths and their
// corners on a baked plane, the static queries and layers, and an agent sent to a
// point beyond a wall.
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the test program.
    public static class NavMeshTestNative
    {
        // Bakes the named test level and makes it the scene's navigation mesh.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadLevel(string name);

        // Runs the navigation manager for count frames of 1/30 s.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step(int count);
    }

    public static class NavMeshScenarios
    {
        public static void CalculatePathOnAPlane()
        {
            NavMeshTestNative.LoadLevel("plane");
            NavMeshPath path = new NavMeshPath();
            Assert.AreEqual(NavMeshPathStatus.PathInvalid, path.status);
            Assert.IsTrue(NavMesh.CalculatePath(new Vector3(2f, 0f, 2f), new Vector3(18f, 0f, 18f), -1, path));
            Assert.AreEqual(NavMeshPathStatus.PathComplete, path.status);
            Vector3[] corners = path.corners;
            Assert.GreaterOrEqual(corners.Length, 2);
            Assert.AreEqual(2f, corners[0].x, 0.01f);
            Assert.AreEqual(18f, corners[corners.Length - 1].x, 0.01f);
            Assert.AreEqual(18f, corners[corners.Length - 1].z, 0.01f);
            // The cache holds until the path is cleared.
            Assert.AreSame(corners, path.corners);
            path.ClearCorners();
            Assert.AreEqual(0, path.corners.Length);
            Assert.AreEqual(NavMeshPathStatus.PathInvalid, path.status);
            // Off the mesh: no path.
            Assert.IsFalse(NavMesh.CalculatePath(new Vector3(2f, 0f, 2f), new Vector3(50f, 0f, 50f), -1, path));
        }

        public static void QueriesAndLayers()
        {
            NavMeshTestNative.LoadLevel("street");
            NavMeshHit hit;
            Assert.IsFalse(NavMesh.Raycast(new Vector3(2f, 0f, 2f), new Vector3(10f, 0f, 8f), out hit, -1));
            Assert.AreEqual(10f, hit.position.x);
            Assert.IsTrue(NavMesh.Raycast(new Vector3(2f, 0f, 2f), new Vector3(18f, 0f, 2f), out hit, -1));
            Assert.IsTrue(hit.hit);
            Assert.AreEqual(13.6f, hit.position.x, 0.25f);
            Assert.IsTrue(NavMesh.SamplePosition(new Vector3(5f, 1f, 5f), out hit, 2f, -1));
            Assert.AreEqual(1, hit.mask);
            Assert.IsFalse(NavMesh.SamplePosition(new Vector3(5f, 50f, 5f), out hit, 2f, -1));
            Assert.IsFalse(hit.hit);
            Assert.IsTrue(NavMesh.FindClosestEdge(new Vector3(12f, 0f, 8f), out hit, -1));
            Assert.AreEqual(13.6f, hit.position.x, 0.25f);
            Assert.AreEqual(2, NavMesh.GetNavMeshLayerFromName("Jump"));
            Assert.AreEqual(-1, NavMesh.GetNavMeshLayerFromName("Lava"));
            Assert.AreEqual(2f, NavMesh.GetLayerCost(2));
            NavMeshTriangulation triangulation = NavMesh.CalculateTriangulation();
            Assert.Greater(triangulation.vertices.Length, 0);
            Assert.AreEqual(triangulation.indices.Length, 3 * triangulation.layers.Length);
            Vector3[] vertices;
            int[] indices;
            NavMesh.Triangulate(out vertices, out indices);
            Assert.AreEqual(triangulation.indices.Length, indices.Length);
            NavMesh.AddOffMeshLinks();
            NavMesh.RestoreNavMesh();
            NavMesh.SetLayerCost(32, 5f);
            Assert.AreEqual(0f, NavMesh.GetLayerCost(32));
        }

        public static void AgentWalksToItsDestination()
        {
            NavMeshTestNative.LoadLevel("street");
            GameObject pet = new GameObject("Pet");
            pet.transform.position = new Vector3(2f, 0f, 2f);
            NavMeshAgent agent = pet.AddComponent<NavMeshAgent>();
            Assert.AreEqual(3.5f, agent.speed);
            Assert.AreEqual(ObstacleAvoidanceType.HighQualityObstacleAvoidance, agent.obstacleAvoidanceType);
            Assert.IsTrue(agent.SetDestination(new Vector3(18f, 0f, 2f)));
            Assert.IsTrue(agent.pathPending);
            float closestToWall = 100f;
            for (int frame = 0; frame < 600; ++frame)
            {
                NavMeshTestNative.Step(1);
                Vector3 at = pet.transform.position;
                if (at.x > 13f && at.x < 17f && at.z < closestToWall)
                    closestToWall = at.z;
            }
            Assert.AreEqual(18f, pet.transform.position.x, 0.1f);
            Assert.AreEqual(2f, pet.transform.position.z, 0.1f);
            // Round the wall's end, through the gap.
            Assert.Greater(closestToWall, 15.5f);
            Assert.AreEqual(NavMeshPathStatus.PathComplete, agent.pathStatus);
            Assert.Less(agent.remainingDistance, 0.1f);
            Object.DestroyImmediate(pet);
        }

        public static void ObstacleCarvesAndAgentGoesAround()
        {
            NavMeshTestNative.LoadLevel("plane");
            GameObject block = new GameObject("Block");
            block.transform.position = new Vector3(5f, 0f, 5f);
            NavMeshObstacle obstacle = block.AddComponent<NavMeshObstacle>();
            Assert.AreEqual(0.5f, obstacle.radius);
            Assert.AreEqual(2f, obstacle.height);
            obstacle.radius = -1f;
            Assert.AreEqual(1e-5f, obstacle.radius);
            obstacle.radius = 1f;
            obstacle.velocity = new Vector3(1f, 0f, 0f);
            Assert.AreEqual(1f, obstacle.velocity.x);
            obstacle.carvingMoveThreshold = 0.25f;
            Assert.AreEqual(0.25f, obstacle.carvingMoveThreshold);
            obstacle.carving = true;
            Assert.IsTrue(obstacle.carving);

            GameObject pet = new GameObject("Pet");
            pet.transform.position = new Vector3(1f, 0f, 5f);
            NavMeshAgent agent = pet.AddComponent<NavMeshAgent>();
            Assert.IsTrue(agent.SetDestination(new Vector3(9f, 0f, 5f)));
            float closest = 100f;
            for (int frame = 0; frame < 300; ++frame)
            {
                NavMeshTestNative.Step(1);
                Vector3 at = pet.transform.position;
                closest = Mathf.Min(closest, Mathf.Max(Mathf.Abs(at.x - 5f), Mathf.Abs(at.z - 5f)));
            }
            Assert.AreEqual(9f, pet.transform.position.x, 0.1f);
            Assert.Greater(closest, 1f);
            Object.DestroyImmediate(pet);
            Object.DestroyImmediate(block);
        }

        public static void LinksAndAgentPaths()
        {
            NavMeshTestNative.LoadLevel("links");
            GameObject a = new GameObject("A");
            a.transform.position = new Vector3(9.5f, 0f, 2f);
            GameObject b = new GameObject("B");
            b.transform.position = new Vector3(18.5f, 0f, 2f);
            GameObject holder = new GameObject("Link");
            OffMeshLink link = holder.AddComponent<OffMeshLink>();
            Assert.IsTrue(link.activated);
            Assert.AreEqual(-1f, link.costOverride);
            Assert.IsTrue(link.biDirectional);
            link.startTransform = a.transform;
            link.endTransform = b.transform;
            Assert.AreSame(a.transform, link.startTransform);
            link.UpdatePositions();
            link.costOverride = 0f;
            Assert.IsFalse(link.occupied);
            // Tiles the last level's obstacle left to restore are rebuilt first.
            NavMeshTestNative.Step(1);

            GameObject pet = new GameObject("Pet");
            pet.transform.position = new Vector3(5f, 0f, 2f);
            NavMeshAgent agent = pet.AddComponent<NavMeshAgent>();
            NavMeshPath path = new NavMeshPath();
            Assert.IsTrue(agent.CalculatePath(new Vector3(23f, 0f, 2f), path));
            Assert.AreEqual(NavMeshPathStatus.PathComplete, path.status);
            Assert.IsTrue(agent.SetPath(path));
            OffMeshLinkData next = agent.nextOffMeshLinkData;
            Assert.IsTrue(next.valid);
            Assert.AreSame(link, next.offMeshLink);
            Assert.AreEqual(9.5f, next.startPos.x, 0.3f);
            Assert.AreEqual(18.5f, next.endPos.x, 0.3f);
            Assert.AreEqual(OffMeshLinkType.LinkTypeManual, next.linkType);
            Assert.AreEqual(NavMeshPathStatus.PathComplete, agent.path.status);

            NavMeshHit hit;
            Assert.IsFalse(agent.SamplePathPosition(-1, 0f, out hit));
            Assert.IsTrue(agent.FindClosestEdge(out hit));
            bool crossed = false;
            for (int frame = 0; frame < 300 && !crossed; ++frame)
            {
                NavMeshTestNative.Step(1);
                crossed = agent.isOnOffMeshLink;
            }
            Assert.IsTrue(crossed);
            Assert.AreSame(link, agent.currentOffMeshLinkData.offMeshLink);
            Assert.IsTrue(link.occupied);
            agent.CompleteOffMeshLink();
            Assert.IsFalse(agent.isOnOffMeshLink);
            Assert.IsNull(new OffMeshLinkData().offMeshLink);
            Object.DestroyImmediate(pet);
            Object.DestroyImmediate(holder);
        }
    }
}
