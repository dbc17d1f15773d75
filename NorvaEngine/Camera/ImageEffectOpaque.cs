// On a script's OnRenderImage: the filter runs right after the opaque objects.
using System;

namespace NorvaEngine
{
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }
}
