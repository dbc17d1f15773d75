// Keeps the world's pathfinding graph in step with placed objects of the obstacle layer.
using NorvaEngine;
using Pathfinding;

public static class PathGraphUtil
{
    public const string ObstacleLayer = "Obstacle";
    const string RefreshLine = "graph update over ";
    const string RemoveLine = "graph update after removing ";

    static bool IsObstacle(GameObject placed)
    {
        return placed != null && placed.collider != null && LayerMask.LayerToName(placed.layer) == ObstacleLayer;
    }

    public static void RefreshObstacle(GameObject placed)
    {
        if (!IsObstacle(placed))
            return;
        LogUtil.Log(RefreshLine, placed.name);
        Bounds box = placed.collider.bounds;
        if (AstarPath.active != null)
            AstarPath.active.UpdateGraphs(new GraphUpdateObject(box));
    }

    public static void RemoveObstacle(GameObject placed)
    {
        if (!IsObstacle(placed))
            return;
        LogUtil.Log(RemoveLine, placed.name);
        Collider collider = placed.collider;
        Bounds box = collider.bounds;
        GameUtil.DestroyObjects(collider);
        if (AstarPath.active != null)
            AstarPath.active.UpdateGraphs(new GraphUpdateObject(box), 0f);
    }
}
