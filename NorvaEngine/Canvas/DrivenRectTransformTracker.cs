// Records which rect transform properties layout code drives; keeps nothing here.
namespace NorvaEngine
{
    public struct DrivenRectTransformTracker
    {
        public void Add(Object driver, RectTransform rectTransform, DrivenTransformProperties drivenProperties) {}
        public void Clear() {}
    }
}
