// The rest pose of one transform, matched by name.
namespace NorvaEngine
{
    public struct SkeletonBone
    {
        public string name;
        public Vector3 position;
        public Quaternion rotation;
        public Vector3 scale;
        public int transformModified;
    }
}
