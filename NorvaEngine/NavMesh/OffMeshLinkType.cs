// The kind of an off-mesh link: made by a component, or one of the kinds stored
// with links generated into the navigation mesh.
namespace NorvaEngine
{
    public enum OffMeshLinkType
    {
        LinkTypeManual = 0,
        LinkTypeDropDown = 1,
        LinkTypeJumpAcross = 2,
    }
}
