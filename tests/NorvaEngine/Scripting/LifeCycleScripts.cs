// Scripts that record their life-cycle calls.
using System;
using NorvaEngine;

namespace ScriptTests
{
    public class LifeCycle : MonoBehaviour
    {
        void Awake() { CallLog.Add(this, "Awake"); }
        void OnEnable() { CallLog.Add(this, "OnEnable"); }
        void Start() { CallLog.Add(this, "Start"); }
        void Update() { CallLog.Add(this, "Update"); }
        void LateUpdate() { CallLog.Add(this, "LateUpdate"); }
        void FixedUpdate() { CallLog.Add(this, "FixedUpdate"); }
        void OnDisable() { CallLog.Add(this, "OnDisable"); }
        void OnDestroy() { CallLog.Add(this, "OnDestroy"); }
    }

    // Start only: the delayed start runs in the first delayed-call pass.
    public class StartOnly : MonoBehaviour
    {
        void Start() { CallLog.Add(this, "Start"); }
    }

    public class ThrowingAwake : MonoBehaviour
    {
        void Awake()
        {
            CallLog.Add(this, "Awake");
            throw new InvalidOperationException("awake failed"); // AWAKE-THROW
        }
        void OnEnable() { CallLog.Add(this, "OnEnable"); }
        void Update() { CallLog.Add(this, "Update"); }
    }

    public class ThrowingUpdate : MonoBehaviour
    {
        void Update()
        {
            CallLog.Add(this, "Update");
            throw new InvalidOperationException("update failed"); // UPDATE-THROW
        }
        void LateUpdate() { CallLog.Add(this, "LateUpdate"); }
    }

    // On its second Update, disables the component set as Disabled and destroys the
    // one set as Destroyed, then adds a LifeCycle to its own game object.
    public class StopsLater : MonoBehaviour
    {
        public static Behaviour Disabled;
        public static MonoBehaviour Destroyed;
        int m_Updates;
        void Update()
        {
            CallLog.Add(this, "Update");
            if (++m_Updates != 2)
                return;
            Disabled.enabled = false;
            TestNative.DestroyNow(Destroyed);
            TestNative.AddScript(gameObject, "LifeCycle");
        }
    }

    // Changes other scripts at set Updates: the 3rd disables Earlier; the 5th disables
    // Later and enables Earlier again; the 7th enables Later, destroys Destroyed and
    // deactivates Hidden's game object; the 9th activates it again and throws.
    public class Juggler : MonoBehaviour
    {
        public static Behaviour Earlier;
        public static Behaviour Later;
        public static MonoBehaviour Destroyed;
        public static MonoBehaviour Hidden;
        int m_Updates;
        void Update()
        {
            CallLog.Add(this, "Update");
            switch (++m_Updates)
            {
                case 3:
                    Earlier.enabled = false;
                    break;
                case 5:
                    Later.enabled = false;
                    Earlier.enabled = true;
                    break;
                case 7:
                    Later.enabled = true;
                    TestNative.DestroyNow(Destroyed);
                    Hidden.gameObject.SetActive(false);
                    break;
                case 9:
                    Hidden.gameObject.SetActive(true);
                    throw new InvalidOperationException("juggler dropped one");
            }
        }
    }

    // An Update with a result: called, its result dropped.
    public class ValueUpdate : MonoBehaviour
    {
        int Update()
        {
            CallLog.Add(this, "Update");
            return 1;
        }
    }

    // Adds a LifeCycle to its own game object while it wakes.
    public class AddsInAwake : MonoBehaviour
    {
        void Awake()
        {
            CallLog.Add(this, "Awake");
            TestNative.AddScript(gameObject, "LifeCycle");
            CallLog.Add(this, "Added");
        }
        void Start() { CallLog.Add(this, "Start"); }
    }

    public class DestroysInUpdate : MonoBehaviour
    {
        int m_Updates;
        void Start() { CallLog.Add(this, "Start"); }
        void Update()
        {
            CallLog.Add(this, "Update");
            if (++m_Updates == 2)
            {
                TestNative.DestroyNow(this);
                CallLog.Add("after destroy");
            }
        }
        void LateUpdate() { CallLog.Add(this, "LateUpdate"); }
        void OnDisable() { CallLog.Add(this, "OnDisable"); }
        void OnDestroy() { CallLog.Add(this, "OnDestroy"); }
    }

    // Message methods with signatures the cache refuses.
    public class BadSignatures : MonoBehaviour
    {
        void Update(int frame) { CallLog.Add(this, "Update(int)"); }
        System.Collections.IEnumerator LateUpdate() { CallLog.Add(this, "LateUpdate"); yield return null; }
        void OnCollisionEnter(int wrong) {}
    }

    public class BaseUpdater : MonoBehaviour
    {
        void Update() { CallLog.Add(this, "BaseUpdate"); }
    }

    public class DerivedUpdater : BaseUpdater
    {
        void Update() { CallLog.Add(this, "DerivedUpdate"); }
    }

    public abstract class AbstractScript : MonoBehaviour {}

    // Records the constructor counter seen inside its constructor.
    public class CountsConstructor : MonoBehaviour
    {
        public CountsConstructor()
        {
            CallLog.Add("ctor:" + TestNative.ConstructorDepth());
        }
    }

    // A script asset that records its disable and destroy calls.
    public class UnloadedAsset : ScriptableObject
    {
        public static UnloadedAsset Kept;

        public string Label = "";

        void OnDisable()
        {
            CallLog.Add(Label + ":OnDisable");
        }

        void OnDestroy()
        {
            CallLog.Add(Label + ":OnDestroy");
        }
    }
}
