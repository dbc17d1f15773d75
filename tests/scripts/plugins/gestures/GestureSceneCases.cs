// Scenes of cameras, colliders and toolbox components for the detector,
// picker and toolbox cases.
using NorvaEngine;

namespace GestureTests
{
    public static class GestureSceneCases
    {
    }
}
