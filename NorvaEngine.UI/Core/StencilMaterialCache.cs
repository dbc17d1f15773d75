// Reference-counted stencil-testing copies of materials, one per base material
// and stencil id, shared by every masked graphic that draws with them.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public static class StencilMaterialCache
    {
        const string kStencilReference = "_Stencil";
        const string kStencilComparison = "_StencilComp";
        const int kCompareEqual = 3;

        static readonly List<StencilMaterialEntry> s_Entries = new List<StencilMaterialEntry>();

        public static Material Acquire(Material baseMaterial, int stencilId)
        {
            if (stencilId <= 0 || baseMaterial == null)
                return null;
            if (!baseMaterial.HasProperty(kStencilReference))
            {
                Debug.LogWarning("Material " + baseMaterial.name + " doesn't have a " + kStencilReference + " property", baseMaterial);
                return null;
            }
            for (int i = 0; i < s_Entries.Count; i++)
            {
                StencilMaterialEntry entry = s_Entries[i];
                if (entry.baseMaterial == baseMaterial && entry.stencilId == stencilId)
                {
                    entry.count++;
                    return entry.stencilMaterial;
                }
            }
            StencilMaterialEntry made = new StencilMaterialEntry();
            made.count = 1;
            made.baseMaterial = baseMaterial;
            made.stencilMaterial = new Material(baseMaterial);
            made.stencilMaterial.name = "Stencil Id:" + stencilId + ", Comp: Equal (" + baseMaterial.name + ")";
            made.stencilMaterial.hideFlags = (HideFlags)13;
            made.stencilId = stencilId;
            if (baseMaterial.HasProperty(kStencilComparison))
                made.stencilMaterial.SetInt(kStencilComparison, kCompareEqual);
            made.stencilMaterial.SetInt(kStencilReference, stencilId);
            s_Entries.Add(made);
            return made.stencilMaterial;
        }

        public static void GiveBack(Material stencilMaterial)
        {
            if (stencilMaterial == null)
                return;
            for (int i = 0; i < s_Entries.Count; i++)
            {
                StencilMaterialEntry entry = s_Entries[i];
                if (entry.stencilMaterial != stencilMaterial)
                    continue;
                if (--entry.count == 0)
                {
                    UIObjectUtility.DestroyDeferredOrNow(entry.stencilMaterial);
                    entry.baseMaterial = null;
                    s_Entries.RemoveAt(i);
                }
                return;
            }
        }
    }
}
