namespace NorvaEngine.UI
{
    public interface IMaterialFilter
    {
        Material FilterMaterial(Material baseMaterial);
    }
}
