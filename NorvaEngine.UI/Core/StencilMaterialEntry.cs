namespace NorvaEngine.UI
{
    public class StencilMaterialEntry
    {
        public Material baseMaterial;
        public Material stencilMaterial;
        public int count;
        public int stencilId;
    }
}
