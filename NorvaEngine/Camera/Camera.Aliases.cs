// The second names of a camera's projection values and of the main camera.
namespace NorvaEngine
{
    public partial class Camera
    {
        public float fov
        {
            get { return fieldOfView; }
            set { fieldOfView = value; }
        }

        public float near
        {
            get { return nearClipPlane; }
            set { nearClipPlane = value; }
        }

        public float far
        {
            get { return farClipPlane; }
            set { farClipPlane = value; }
        }

        public float fieldOfViewAlias
        {
            get { return fieldOfView; }
            set { fieldOfView = value; }
        }

        public float nearClipPlaneAlias
        {
            get { return nearClipPlane; }
            set { nearClipPlane = value; }
        }

        public float farClipPlaneAlias
        {
            get { return farClipPlane; }
            set { farClipPlane = value; }
        }

        public bool isOrthographic
        {
            get { return orthographic; }
            set { orthographic = value; }
        }

        public static Camera mainAlias { get { return main; } }
    }
}
