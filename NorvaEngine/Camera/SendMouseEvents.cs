// Turns the pointer into mouse messages on the objects under it, once per frame:
// for every camera, what lies under the pointer in three slots (GUI elements, 3D
// colliders, 2D colliders), compared with the slot's previous hit and its pressed
// object. The engine calls DoSendMouseEvents by name.
namespace NorvaEngine
{
    internal class SendMouseEvents
    {
        const int kGUISlot = 0;
        const int kPhysicsSlot = 1;
        const int kPhysics2DSlot = 2;
        // Layer 2 never takes part.
        const int kIgnoreRaycastMask = 4;

        struct HitInfo
        {
            public GameObject target;
            public Camera camera;

            public void SendMessage(string name) { target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver); }

            public static implicit operator bool(HitInfo hit) { return hit.target != null && hit.camera != null; }

            public static bool Compare(HitInfo lhs, HitInfo rhs) { return lhs.target == rhs.target && lhs.camera == rhs.camera; }
        }

        static readonly HitInfo[] m_LastHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static readonly HitInfo[] m_MouseDownHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static readonly HitInfo[] m_CurrentHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static Camera[] m_Cameras;
        static RaycastHit2D[] m_MouseRayHits2D = new RaycastHit2D[1];

        static void DoSendMouseEvents(int mouseUsed, int skipRenderTextureCameras)
        {
            Vector3 mousePosition = Input.mousePosition;
            int cameraCount = Camera.allCamerasCount;
            if (m_Cameras == null || m_Cameras.Length != cameraCount)
                m_Cameras = new Camera[cameraCount];
            int written = Camera.GetAllCameras(m_Cameras);
            for (int slot = 0; slot < m_CurrentHit.Length; ++slot)
                m_CurrentHit[slot] = new HitInfo();

            if (mouseUsed == 0)
            {
                for (int i = 0; i < written; ++i)
                    HitTest(m_Cameras[i], mousePosition, skipRenderTextureCameras != 0);
            }
            for (int slot = 0; slot < m_CurrentHit.Length; ++slot)
                SendEvents(slot, m_CurrentHit[slot]);
        }

        static void HitTest(Camera camera, Vector3 mousePosition, bool skipRenderTextureCameras)
        {
            if (camera == null || (skipRenderTextureCameras && camera.targetTexture != null))
                return;
            if (!camera.pixelRect.Contains(mousePosition))
                return;

            GUILayer layer = camera.GetComponent<GUILayer>();
            if (layer != null)
            {
                GUIElement element = layer.HitTest(mousePosition);
                if (element != null)
                {
                    m_CurrentHit[kGUISlot].target = element.gameObject;
                    m_CurrentHit[kGUISlot].camera = camera;
                }
                else
                {
                    m_CurrentHit[kGUISlot] = new HitInfo();
                }
            }

            if (camera.eventMask == 0)
                return;

            Ray ray = camera.ScreenPointToRay(mousePosition);
            float dz = ray.direction.z;
            float distance = Mathf.Approximately(0.0f, dz)
                                 ? Mathf.Infinity
                                 : (float)Mathf.Abs((float)(((double)camera.farClipPlane - camera.nearClipPlane) / dz));
            int mask = camera.cullingMask & camera.eventMask & ~kIgnoreRaycastMask;
            // Only cameras that clear the colour buffer hide what earlier ones found.
            bool clears = camera.clearFlags == CameraClearFlags.Skybox || camera.clearFlags == CameraClearFlags.SolidColor;

            RaycastHit hit;
            if (Physics.Raycast(ray, out hit, distance + 1.0f, mask))
            {
                m_CurrentHit[kPhysicsSlot].target = hit.rigidbody != null ? hit.rigidbody.gameObject : hit.collider.gameObject;
                m_CurrentHit[kPhysicsSlot].camera = camera;
            }
            else if (clears)
            {
                m_CurrentHit[kPhysicsSlot] = new HitInfo();
            }

            if (Physics2D.GetRayIntersectionNonAlloc(ray, m_MouseRayHits2D, distance, mask) == 1)
            {
                RaycastHit2D hit2D = m_MouseRayHits2D[0];
                m_CurrentHit[kPhysics2DSlot].target = hit2D.rigidbody != null ? hit2D.rigidbody.gameObject : hit2D.collider.gameObject;
                m_CurrentHit[kPhysics2DSlot].camera = camera;
            }
            else if (clears)
            {
                m_CurrentHit[kPhysics2DSlot] = new HitInfo();
            }
        }

        static void SendEvents(int slot, HitInfo hit)
        {
            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);

            if (down)
            {
                if (hit)
                {
                    m_MouseDownHit[slot] = hit;
                    m_MouseDownHit[slot].SendMessage(ScriptTexts.MouseDown);
                }
            }
            else if (!held)
            {
                if (m_MouseDownHit[slot])
                {
                    if (HitInfo.Compare(hit, m_MouseDownHit[slot]))
                        m_MouseDownHit[slot].SendMessage(ScriptTexts.MouseUpAsButton);
                    m_MouseDownHit[slot].SendMessage(ScriptTexts.MouseUp);
                    m_MouseDownHit[slot] = new HitInfo();
                }
            }
            else if (m_MouseDownHit[slot])
            {
                m_MouseDownHit[slot].SendMessage(ScriptTexts.MouseDrag);
            }

            if (HitInfo.Compare(hit, m_LastHit[slot]))
            {
                if (hit)
                    hit.SendMessage(ScriptTexts.MouseOver);
            }
            else
            {
                if (m_LastHit[slot])
                    m_LastHit[slot].SendMessage(ScriptTexts.MouseExit);
                if (hit)
                {
                    hit.SendMessage(ScriptTexts.MouseEnter);
                    hit.SendMessage(ScriptTexts.MouseOver);
                }
            }
            m_LastHit[slot] = hit;
        }
    }
}
