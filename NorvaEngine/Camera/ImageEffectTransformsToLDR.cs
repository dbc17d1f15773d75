// On a script's OnRenderImage: the filter writes a low-dynamic-range image,
// so the filters after it work on low-dynamic-range targets.
using System;

namespace NorvaEngine
{
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
