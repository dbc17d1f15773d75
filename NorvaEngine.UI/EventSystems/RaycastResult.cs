// One hit of a raycaster, copied by value.
namespace NorvaEngine.EventSystems
{
    public struct RaycastResult
    {
        GameObject m_GameObject;
        public RaycasterBase module;
        public float distance;
        public float index;
        public int depth;
        public int sortingLayer;
        public int sortingOrder;

        public GameObject gameObject { get { return m_GameObject; } set { m_GameObject = value; } }

        public bool isValid { get { return module != null && gameObject != null; } }

        public void Clear()
        {
            gameObject = null;
            module = null;
            distance = 0f;
            index = 0f;
            depth = 0;
        }

        public override string ToString()
        {
            return string.Concat(new string[] {
                "Name: ", gameObject != null ? gameObject.name : "",
                "\nmodule camera: ", module != null ? ObjectText(module.GetComponent<Camera>()) : "",
                "\ndistance: ", distance.ToString(),
                "\nindex: ", index.ToString(),
                "\ndepth: ", depth.ToString(),
                "\nsortPriority: ", module != null ? module.sortPriority.ToString() : "",
                "\nrenderPriority: ", module != null ? module.renderPriority.ToString() : "",
                "\nsortingLayer: ", sortingLayer.ToString(),
                "\nsortingOrder: ", sortingOrder.ToString() });
        }

        static string ObjectText(Object o) { return o != null ? o.ToString() : ""; }
    }
}
