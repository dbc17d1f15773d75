// One entry of an override controller's clip list.
namespace NorvaEngine
{
    public class ClipOverridePair
    {
        public AnimationClip originalClip;
        public AnimationClip overrideClip;
    }
}
