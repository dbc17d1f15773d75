namespace NorvaEngine.UI
{
    public enum RaycastBlockers
    {
        None = 0,
        Colliders2D = 1,
        Colliders3D = 2,
        Both = 3,
    }
}
