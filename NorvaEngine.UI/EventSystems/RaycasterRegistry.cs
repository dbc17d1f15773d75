// The enabled raycasters, in the order they were enabled.
using System.Collections.Generic;

namespace NorvaEngine.EventSystems
{
    public static class RaycasterRegistry
    {
        static readonly List<RaycasterBase> s_Raycasters = new List<RaycasterBase>();

        public static void AddActive(RaycasterBase raycaster)
        {
            if (!s_Raycasters.Contains(raycaster))
                s_Raycasters.Add(raycaster);
        }

        public static List<RaycasterBase> ActiveRaycasters() { return s_Raycasters; }

        public static void RemoveActive(RaycasterBase raycaster)
        {
            if (s_Raycasters.Contains(raycaster))
                s_Raycasters.Remove(raycaster);
        }
    }
}
