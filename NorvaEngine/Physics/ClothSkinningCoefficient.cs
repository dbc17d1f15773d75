// One skinned-cloth vertex's limits; the engine copies arrays of it byte for byte.
namespace NorvaEngine
{
    public struct ClothSkinningCoefficient
    {
        public float maxDistance;
        public float maxDistanceBias;
        public float collisionSphereRadius;
        public float collisionSphereDistance;
    }
}
