// ParticleSystemParticles: the particles of one system as a structure of arrays
// (one array per attribute, all of the particle count), the script record of a
// particle, and the collision event store the collision module fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

// A growable array of plain values under the particle label. Growth reserves
// exactly what is asked; shrinking keeps the memory. The array may also view
// memory it does not own (then it frees nothing).
template<class T>
class ParticleArray
{
public:
    ParticleArray() = default;
    ~ParticleArray() { Release(); }
    ParticleArray(const ParticleArray&) = delete;
    ParticleArray& operator=(const ParticleArray&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    bool IsOwned() const { return m_Owned; }

    // Grown elements are not initialised.
    void resize_uninitialized(size_t n)
    {
        if (n > m_Capacity)
            Reserve(n);
        m_Size = n;
    }
    void resize_filled(size_t n, const T& value)
    {
        const size_t old = m_Size;
        resize_uninitialized(n);
        for (size_t i = old; i < n; ++i)
            m_Data[i] = value;
    }
    void fill(size_t from, size_t to, const T& value)
    {
        for (size_t i = from; i < to; ++i)
            m_Data[i] = value;
    }
    void push_back(const T& value)
    {
        if (m_Size == m_Capacity)
            Reserve(m_Capacity == 0 ? 1 : m_Capacity * 2);
        m_Data[m_Size++] = value;
    }
    void clear() { m_Size = 0; }
    // A view of n elements of outside memory.
    void AssignExternal(T* data, size_t n)
    {
        Release();
        m_Data = data;
        m_Size = m_Capacity = n;
        m_Owned = false;
    }
    void Release()
    {
        if (m_Owned && m_Data != nullptr)
            NORVA_FREE(kMemParticles, m_Data);
        m_Data = nullptr;
        m_Size = m_Capacity = 0;
        m_Owned = true;
    }
    void swap(ParticleArray& other)
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Owned, other.m_Owned);
    }

private:
    void Reserve(size_t n)
    {
        T* grown = static_cast<T*>(NORVA_MALLOC_ALIGNED(kMemParticles, n * sizeof(T), 16));
        if (m_Size > 0)
            std::memcpy(grown, m_Data, m_Size * sizeof(T));
        if (m_Owned && m_Data != nullptr)
            NORVA_FREE(kMemParticles, m_Data);
        m_Data = grown;
        m_Capacity = n;
        m_Owned = true;
    }

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    bool m_Owned = true;
};

// The script record of one particle: 84 bytes in this layout.
struct ParticleScriptRecord
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float angularVelocity;
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator0;
    float emitAccumulator1;
};
static_assert(sizeof(ParticleScriptRecord) == 84, "the script particle record is 84 bytes");

// The most bytes one particle takes in a packed block (the record's 21 words).
constexpr size_t kParticleMaxBytes = 84;

class ParticleSystem;

struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t rigidBodyOrColliderInstanceID;
};

// The current frame's events and the last completed frame's.
class CollisionEvents
{
public:
    void AddEvent(const ParticleCollisionEvent& event) { m_Events[m_Current].push_back(event); }
    // The other array becomes current and empty.
    void SwapCollisionEventArrays()
    {
        m_Current ^= 1;
        m_Events[m_Current].clear();
    }
    void Clear()
    {
        m_Events[0].Release();
        m_Events[1].Release();
    }
    // The current array by body, so that the messages go one pair per body.
    void SortCollisionEventThreadArray();
    // "OnParticleCollision" for the previous array's bodies (main thread).
    void SendCollisionMessages(ParticleSystem& system) const;
    size_t GetCollisionEventCount() const { return GetPrevious().size(); }
    const ParticleArray<ParticleCollisionEvent>& GetCurrent() const { return m_Events[m_Current]; }
    const ParticleArray<ParticleCollisionEvent>& GetPrevious() const { return m_Events[m_Current ^ 1]; }

private:
    ParticleArray<ParticleCollisionEvent> m_Events[2];
    int m_Current = 0;
};

class ParticleSystemParticles
{
public:
    static constexpr int kMaxEmitAccumulators = 2;

    ParticleSystemParticles() = default;
    ParticleSystemParticles(const ParticleSystemParticles&) = delete;
    ParticleSystemParticles& operator=(const ParticleSystemParticles&) = delete;

    size_t GetParticleCount() const { return position.size(); }
    // Every present array to n (grown elements are for the caller to fill).
    void SetCount(size_t n);
    // Optional arrays, once on, stay on.
    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    void SetNumEmitAccumulators(int n);
    void SetUsesCollisionEvents(bool on);

    void AddParticle(const ParticleScriptRecord& record);
    // Particle j over particle i in every present array.
    void CopyElement(size_t i, size_t j);
    void Swap(size_t i, size_t j);
    // All of source's particles from index at (this buffer is sized already).
    void CopyFrom(const ParticleSystemParticles& source, size_t at, bool copyAxis, bool copyAccumulators);
    // Every present array a view into one block of n particles, array after array.
    void AssignExternalStorage(uint8_t* block, size_t n);
    // The bytes AssignExternalStorage needs for n particles with these arrays on.
    static size_t GetExternalStorageSize(size_t n, bool axis, bool rotationalSpeed, int accumulators);
    void CopyFromScriptRecords(const ParticleScriptRecord* records, size_t n);
    void CopyToScriptRecords(ParticleScriptRecord* records, size_t n) const;

    ParticleArray<Vector3f> position;
    ParticleArray<Vector3f> velocity;
    ParticleArray<Vector3f> animatedVelocity;
    ParticleArray<Vector3f> axisOfRotation;
    ParticleArray<float> rotation;
    ParticleArray<float> rotationalSpeed;
    ParticleArray<float> size;
    ParticleArray<ColorRGBA32> color;
    ParticleArray<uint32_t> randomSeed;
    ParticleArray<float> lifetime;
    ParticleArray<float> startLifetime;
    ParticleArray<float> emitAccumulator[kMaxEmitAccumulators];
    CollisionEvents collisionEvents;
    bool usesAxisOfRotation = false;
    bool usesRotationalSpeed = false;
    bool usesCollisionEvents = false;
    int numEmitAccumulators = 0;
};

// Exchanges entries i and j of two parallel 4-byte arrays and, when given, a third.
template<class A, class B, class C>
inline void SwapSortKeys(A* a, B* b, C* c, size_t i, size_t j)
{
    std::swap(a[i], a[j]);
    std::swap(b[i], b[j]);
    if (c != nullptr)
        std::swap(c[i], c[j]);
}
