// The short legacy names of a camera's projection values.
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
    }
}
