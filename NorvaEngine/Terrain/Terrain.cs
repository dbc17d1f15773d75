// The component that puts a terrain in the scene. Its drawing settings live in
// serialized fields, which stay the authority: every read brings the native
// terrain instance (made on first use, addressed through a handle) back in line.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Terrain : MonoBehaviour
    {
        [SerializeField] TerrainData m_TerrainData;
        [SerializeField] Material m_MaterialTemplate;
        [SerializeField] float m_TreeDistance = 5000f;
        [SerializeField] float m_TreeBillboardDistance = 50f;
        [SerializeField] float m_TreeCrossFadeLength = 5f;
        [SerializeField] int m_TreeMaximumFullLODCount = 50;
        [SerializeField] float m_DetailObjectDistance = 80f;
        [SerializeField] float m_DetailObjectDensity = 1f;
        [SerializeField] float m_HeightmapPixelError = 5f;
        [SerializeField] float m_SplatMapDistance = 1000f;
        [SerializeField] int m_HeightmapMaximumLOD = 0;
        [SerializeField] bool m_CastShadows = true;
        [SerializeField] int m_LightmapIndex = -1;
        [SerializeField] int m_LightmapSize = 1024;
        [SerializeField] bool m_DrawTreesAndFoliage = true;
        [SerializeField] bool m_CollectDetailPatches = true;
        IntPtr m_TerrainInstance;

        // The native instance, made and given every setting on first use.
        IntPtr InstanceObject
        {
            get
            {
                MakeSureObjectIsAlive();
                if (m_TerrainInstance == IntPtr.Zero)
                {
                    m_TerrainInstance = Construct();
                    Internal_SetTerrainData(m_TerrainInstance, m_TerrainData);
                    Internal_SetTreeDistance(m_TerrainInstance, m_TreeDistance);
                    Internal_SetTreeBillboardDistance(m_TerrainInstance, m_TreeBillboardDistance);
                    Internal_SetTreeCrossFadeLength(m_TerrainInstance, m_TreeCrossFadeLength);
                    Internal_SetTreeMaximumFullLODCount(m_TerrainInstance, m_TreeMaximumFullLODCount);
                    Internal_SetDetailObjectDistance(m_TerrainInstance, m_DetailObjectDistance);
                    Internal_SetDetailObjectDensity(m_TerrainInstance, m_DetailObjectDensity);
                    Internal_SetHeightmapPixelError(m_TerrainInstance, m_HeightmapPixelError);
                    Internal_SetBasemapDistance(m_TerrainInstance, m_SplatMapDistance);
                    Internal_SetHeightmapMaximumLOD(m_TerrainInstance, m_HeightmapMaximumLOD);
                    Internal_SetCastShadows(m_TerrainInstance, m_CastShadows);
                    Internal_SetLightmapIndex(m_TerrainInstance, m_LightmapIndex);
                    Internal_SetLightmapSize(m_TerrainInstance, m_LightmapSize);
                    Internal_SetDrawTreesAndFoliage(m_TerrainInstance, m_DrawTreesAndFoliage);
                    Internal_SetCollectDetailPatches(m_TerrainInstance, m_CollectDetailPatches);
                    Internal_SetMaterialTemplate(m_TerrainInstance, m_MaterialTemplate);
                }
                return m_TerrainInstance;
            }
            set { m_TerrainInstance = value; }
        }

        void OnEnable() { Internal_OnEnable(InstanceObject); }
        void OnDisable() { Internal_OnDisable(InstanceObject); }

        void OnDestroy()
        {
            OnDisable();
            Cleanup(m_TerrainInstance);
            m_TerrainInstance = IntPtr.Zero;
        }

        void OnTerrainChanged(TerrainChangedFlags flags) { Internal_OnTerrainChanged(InstanceObject, flags); }

        // Drops the terrain's renderer pieces so that they are built again.
        public void Flush() { Internal_Flush(InstanceObject); }

        public TerrainData terrainData
        {
            get
            {
                if (Internal_GetTerrainData(InstanceObject) != m_TerrainData)
                    Internal_SetTerrainData(InstanceObject, m_TerrainData);
                return m_TerrainData;
            }
            set { m_TerrainData = value; Internal_SetTerrainData(InstanceObject, value); }
        }

        public float treeDistance
        {
            get
            {
                if (Internal_GetTreeDistance(InstanceObject) != m_TreeDistance)
                    Internal_SetTreeDistance(InstanceObject, m_TreeDistance);
                return m_TreeDistance;
            }
            set { m_TreeDistance = value; Internal_SetTreeDistance(InstanceObject, value); }
        }

        public float treeBillboardDistance
        {
            get
            {
                if (Internal_GetTreeBillboardDistance(InstanceObject) != m_TreeBillboardDistance)
                    Internal_SetTreeBillboardDistance(InstanceObject, m_TreeBillboardDistance);
                return m_TreeBillboardDistance;
            }
            set { m_TreeBillboardDistance = value; Internal_SetTreeBillboardDistance(InstanceObject, value); }
        }

        public float treeCrossFadeLength
        {
            get
            {
                if (Internal_GetTreeCrossFadeLength(InstanceObject) != m_TreeCrossFadeLength)
                    Internal_SetTreeCrossFadeLength(InstanceObject, m_TreeCrossFadeLength);
                return m_TreeCrossFadeLength;
            }
            set { m_TreeCrossFadeLength = value; Internal_SetTreeCrossFadeLength(InstanceObject, value); }
        }

        public int treeMaximumFullLODCount
        {
            get
            {
                if (Internal_GetTreeMaximumFullLODCount(InstanceObject) != m_TreeMaximumFullLODCount)
                    Internal_SetTreeMaximumFullLODCount(InstanceObject, m_TreeMaximumFullLODCount);
                return m_TreeMaximumFullLODCount;
            }
            set { m_TreeMaximumFullLODCount = value; Internal_SetTreeMaximumFullLODCount(InstanceObject, value); }
        }

        public float detailObjectDistance
        {
            get
            {
                if (Internal_GetDetailObjectDistance(InstanceObject) != m_DetailObjectDistance)
                    Internal_SetDetailObjectDistance(InstanceObject, m_DetailObjectDistance);
                return m_DetailObjectDistance;
            }
            set { m_DetailObjectDistance = value; Internal_SetDetailObjectDistance(InstanceObject, value); }
        }

        public float detailObjectDensity
        {
            get
            {
                if (Internal_GetDetailObjectDensity(InstanceObject) != m_DetailObjectDensity)
                    Internal_SetDetailObjectDensity(InstanceObject, m_DetailObjectDensity);
                return m_DetailObjectDensity;
            }
            set { m_DetailObjectDensity = value; Internal_SetDetailObjectDensity(InstanceObject, value); }
        }

        public float heightmapPixelError
        {
            get
            {
                if (Internal_GetHeightmapPixelError(InstanceObject) != m_HeightmapPixelError)
                    Internal_SetHeightmapPixelError(InstanceObject, m_HeightmapPixelError);
                return m_HeightmapPixelError;
            }
            set { m_HeightmapPixelError = value; Internal_SetHeightmapPixelError(InstanceObject, value); }
        }

        public int heightmapMaximumLOD
        {
            get
            {
                if (Internal_GetHeightmapMaximumLOD(InstanceObject) != m_HeightmapMaximumLOD)
                    Internal_SetHeightmapMaximumLOD(InstanceObject, m_HeightmapMaximumLOD);
                return m_HeightmapMaximumLOD;
            }
            set { m_HeightmapMaximumLOD = value; Internal_SetHeightmapMaximumLOD(InstanceObject, value); }
        }

        public float basemapDistance
        {
            get
            {
                if (Internal_GetBasemapDistance(InstanceObject) != m_SplatMapDistance)
                    Internal_SetBasemapDistance(InstanceObject, m_SplatMapDistance);
                return m_SplatMapDistance;
            }
            set { m_SplatMapDistance = value; Internal_SetBasemapDistance(InstanceObject, value); }
        }

        public float splatmapDistance { get { return basemapDistance; } set { basemapDistance = value; } }

        public int lightmapIndex
        {
            get
            {
                if (Internal_GetLightmapIndex(InstanceObject) != m_LightmapIndex)
                    Internal_SetLightmapIndex(InstanceObject, m_LightmapIndex);
                return m_LightmapIndex;
            }
            set { m_LightmapIndex = value; Internal_SetLightmapIndex(InstanceObject, value); }
        }

        public int lightmapSize
        {
            get
            {
                if (Internal_GetLightmapSize(InstanceObject) != m_LightmapSize)
                    Internal_SetLightmapSize(InstanceObject, m_LightmapSize);
                return m_LightmapSize;
            }
            set { m_LightmapSize = value; Internal_SetLightmapSize(InstanceObject, value); }
        }

        public bool castShadows
        {
            get
            {
                if (Internal_GetCastShadows(InstanceObject) != m_CastShadows)
                    Internal_SetCastShadows(InstanceObject, m_CastShadows);
                return m_CastShadows;
            }
            set { m_CastShadows = value; Internal_SetCastShadows(InstanceObject, value); }
        }

        public Material materialTemplate
        {
            get
            {
                if (Internal_GetMaterialTemplate(InstanceObject) != m_MaterialTemplate)
                    Internal_SetMaterialTemplate(InstanceObject, m_MaterialTemplate);
                return m_MaterialTemplate;
            }
            set { m_MaterialTemplate = value; Internal_SetMaterialTemplate(InstanceObject, value); }
        }

        public bool drawTreesAndFoliage
        {
            get
            {
                if (Internal_GetDrawTreesAndFoliage(InstanceObject) != m_DrawTreesAndFoliage)
                    Internal_SetDrawTreesAndFoliage(InstanceObject, m_DrawTreesAndFoliage);
                return m_DrawTreesAndFoliage;
            }
            set { m_DrawTreesAndFoliage = value; Internal_SetDrawTreesAndFoliage(InstanceObject, value); }
        }

        public bool collectDetailPatches
        {
            get
            {
                if (Internal_GetCollectDetailPatches(InstanceObject) != m_CollectDetailPatches)
                    Internal_SetCollectDetailPatches(InstanceObject, m_CollectDetailPatches);
                return m_CollectDetailPatches;
            }
            set { m_CollectDetailPatches = value; Internal_SetCollectDetailPatches(InstanceObject, value); }
        }

        public void SetLightmapIndex(int value) { lightmapIndex = value; }
        public void ShiftLightmapIndex(int offset) { lightmapIndex = offset + lightmapIndex; }

        public int editorRenderFlags
        {
            get { return GetEditorRenderFlags(InstanceObject); }
            set { SetEditorRenderFlags(InstanceObject, value); }
        }

        // The height under the position's x and z, relative to the terrain's own position.
        public float SampleHeight(Vector3 worldPosition) { return Internal_SampleHeight(InstanceObject, worldPosition); }

        float Internal_SampleHeight(IntPtr terrainInstance, Vector3 worldPosition)
        {
            return INTERNAL_CALL_Internal_SampleHeight(this, terrainInstance, ref worldPosition);
        }

        // Completes the level-of-detail update the data's delayed height setter postponed.
        public void ApplyDelayedHeightmapModification() { Internal_ApplyDelayedHeightmapModification(InstanceObject); }

        public void AddTreeInstance(TreeInstance instance) { Internal_AddTreeInstance(InstanceObject, instance); }

        void Internal_AddTreeInstance(IntPtr terrainInstance, TreeInstance instance)
        {
            INTERNAL_CALL_Internal_AddTreeInstance(this, terrainInstance, ref instance);
        }

        public void RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            Internal_RemoveTrees(InstanceObject, position, radius, prototypeIndex);
        }

        void Internal_RemoveTrees(IntPtr terrainInstance, Vector2 position, float radius, int prototypeIndex)
        {
            INTERNAL_CALL_Internal_RemoveTrees(this, terrainInstance, ref position, radius, prototypeIndex);
        }

        // The terrains whose borders this one's patches stitch to.
        public void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom)
        {
            IntPtr own = InstanceObject;
            IntPtr leftInstance = left != null ? left.InstanceObject : IntPtr.Zero;
            IntPtr topInstance = top != null ? top.InstanceObject : IntPtr.Zero;
            IntPtr rightInstance = right != null ? right.InstanceObject : IntPtr.Zero;
            IntPtr bottomInstance = bottom != null ? bottom.InstanceObject : IntPtr.Zero;
            Internal_SetNeighbors(own, leftInstance, topInstance, rightInstance, bottomInstance);
        }

        public Vector3 GetPosition() { return Internal_GetPosition(InstanceObject); }

        public static extern Terrain activeTerrain { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Terrain[] activeTerrains { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static GameObject CreateTerrainGameObject(TerrainData assignTerrain)
        {
            GameObject gameObject = new GameObject("Terrain", typeof(Terrain), typeof(TerrainCollider));
            gameObject.isStatic = true;
            Terrain terrain = gameObject.GetComponent(typeof(Terrain)) as Terrain;
            TerrainCollider collider = gameObject.GetComponent(typeof(TerrainCollider)) as TerrainCollider;
            collider.terrainData = assignTerrain;
            terrain.terrainData = assignTerrain;
            terrain.OnEnable();
            return gameObject;
        }

        static void ReconnectTerrainData()
        {
            List<Terrain> terrains = new List<Terrain>(activeTerrains);
            foreach (Terrain terrain in terrains)
            {
                if (terrain.terrainData == null)
                {
                    terrain.OnDisable();
                }
                else if (!terrain.terrainData.HasUser(terrain.gameObject))
                {
                    terrain.OnDisable();
                    terrain.OnEnable();
                }
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void MakeSureObjectIsAlive();
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr Construct();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Cleanup(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnEnable(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnDisable(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnTerrainChanged(IntPtr terrainInstance, TerrainChangedFlags flags);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Flush(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 Internal_GetPosition(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetNeighbors(IntPtr terrainInstance, IntPtr left, IntPtr top, IntPtr right, IntPtr bottom);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float INTERNAL_CALL_Internal_SampleHeight(Terrain self, IntPtr terrainInstance, ref Vector3 worldPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ApplyDelayedHeightmapModification(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_AddTreeInstance(Terrain self, IntPtr terrainInstance, ref TreeInstance instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_RemoveTrees(Terrain self, IntPtr terrainInstance, ref Vector2 position, float radius, int prototypeIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetEditorRenderFlags(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetEditorRenderFlags(IntPtr terrainInstance, int flags);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern TerrainData Internal_GetTerrainData(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTerrainData(IntPtr terrainInstance, TerrainData data);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetTreeDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTreeDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetTreeBillboardDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTreeBillboardDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetTreeCrossFadeLength(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTreeCrossFadeLength(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetTreeMaximumFullLODCount(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTreeMaximumFullLODCount(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetDetailObjectDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetDetailObjectDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetDetailObjectDensity(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetDetailObjectDensity(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetHeightmapPixelError(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHeightmapPixelError(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHeightmapMaximumLOD(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHeightmapMaximumLOD(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetBasemapDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetBasemapDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetLightmapIndex(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetLightmapIndex(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetLightmapSize(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetLightmapSize(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetCastShadows(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetCastShadows(IntPtr terrainInstance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Material Internal_GetMaterialTemplate(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetMaterialTemplate(IntPtr terrainInstance, Material material);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetDrawTreesAndFoliage(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetDrawTreesAndFoliage(IntPtr terrainInstance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetCollectDetailPatches(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetCollectDetailPatches(IntPtr terrainInstance, bool value);
    }
}
