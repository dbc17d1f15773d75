// ParticleSystemParticles: sizing, optional arrays, copies and the script records.
#include "Runtime/Particles/ParticleSystemParticles.h"

namespace
{
// Stores particles as parallel arrays, one per attribute, where the same index in each array is
// the same particle. Axis, rotational speed and emit accumulators are optional: a flag or count
// says whether they are in use, and sizing, copying and swapping consult it so that the arrays in
// use stay equally long. Sizing leaves new entries unset, so whoever grows the buffer must fill
// them. The arrays can also be laid over one outside block, whose size is computed first from the
// same options. Script records are the one-struct-per-particle form, converted in both directions.
const Vector3f kDefaultAxis(0.0f, 1.0f, 0.0f);

// Carves n elements of T from the block and advances it.
template<class T>
void Carve(ParticleArray<T>& array, uint8_t*& block, size_t n)
{
    // Every element is made of four-byte words, so moving on by whole arrays keeps the next one
    // aligned to four bytes.
    array.AssignExternal(reinterpret_cast<T*>(block), n);
    block += n * sizeof(T);
}
}

// New entries hold no defined value until the caller writes them. Optional arrays that are off are
// not resized, so their length may be out of date until they are switched on.
void ParticleSystemParticles::SetCount(size_t n)
{
    position.resize_uninitialized(n);
    velocity.resize_uninitialized(n);
    animatedVelocity.resize_uninitialized(n);
    rotation.resize_uninitialized(n);
    size.resize_uninitialized(n);
    color.resize_uninitialized(n);
    randomSeed.resize_uninitialized(n);
    lifetime.resize_uninitialized(n);
    startLifetime.resize_uninitialized(n);
    if (usesAxisOfRotation)
        axisOfRotation.resize_uninitialized(n);
    if (usesRotationalSpeed)
        rotationalSpeed.resize_uninitialized(n);
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k].resize_uninitialized(n);
}

// Sizes the array to the present count and gives every particle the default axis. Calling it again
// wipes axes already set.
void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    axisOfRotation.resize_uninitialized(GetParticleCount());
    axisOfRotation.fill(0, axisOfRotation.size(), kDefaultAxis);
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    rotationalSpeed.resize_uninitialized(GetParticleCount());
    rotationalSpeed.fill(0, rotationalSpeed.size(), 0.0f);
}

// Growing clears only the added arrays: going from 1 to 2 fills array 1 and leaves array 0 alone.
// Shrinking just lowers the count, and a later increase sizes and clears those arrays again.
void ParticleSystemParticles::SetNumEmitAccumulators(int n)
{
    for (int k = numEmitAccumulators; k < n && k < kMaxEmitAccumulators; ++k)
    {
        emitAccumulator[k].resize_uninitialized(GetParticleCount());
        emitAccumulator[k].fill(0, emitAccumulator[k].size(), 0.0f);
    }
    // The stored count stays between 0 and the maximum, so loops over it never leave the
    // emitAccumulator array.
    numEmitAccumulators = n < 0 ? 0 : (n > kMaxEmitAccumulators ? kMaxEmitAccumulators : n);
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool on)
{
    if (on == usesCollisionEvents)
        return;
    usesCollisionEvents = on;
    // Events gathered so far are dropped when recording goes off; setting the same value again
    // returns earlier and keeps them.
    if (!on)
        collisionEvents.Clear();
}

void ParticleSystemParticles::AddParticle(const ParticleScriptRecord& record)
{
    // The old count is the index of the new last slot. SetCount leaves that slot unset, so every
    // array in use must be written below.
    const size_t i = GetParticleCount();
    SetCount(i + 1);
    position[i] = record.position;
    velocity[i] = record.velocity;
    // The particle starts without animated velocity or accumulated emission; the record's values
    // for these are ignored here, unlike in CopyFromScriptRecords.
    animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    lifetime[i] = record.lifetime;
    startLifetime[i] = record.startLifetime;
    size[i] = record.size;
    rotation[i] = record.rotation;
    color[i] = record.color;
    randomSeed[i] = record.randomSeed;
    if (usesRotationalSpeed)
        rotationalSpeed[i] = record.angularVelocity;
    if (usesAxisOfRotation)
        axisOfRotation[i] = record.axisOfRotation;
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][i] = 0.0f;
}

// Overwrites particle i with particle j. The count does not change and j stays in place, so a
// caller closing a gap must shrink the buffer itself.
void ParticleSystemParticles::CopyElement(size_t i, size_t j)
{
    position[i] = position[j];
    velocity[i] = velocity[j];
    animatedVelocity[i] = animatedVelocity[j];
    rotation[i] = rotation[j];
    size[i] = size[j];
    color[i] = color[j];
    randomSeed[i] = randomSeed[j];
    lifetime[i] = lifetime[j];
    startLifetime[i] = startLifetime[j];
    if (usesAxisOfRotation)
        axisOfRotation[i] = axisOfRotation[j];
    if (usesRotationalSpeed)
        rotationalSpeed[i] = rotationalSpeed[j];
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][i] = emitAccumulator[k][j];
}

// Every array in use has to be exchanged, or a particle would take on part of another's data.
// Collision events are not touched.
void ParticleSystemParticles::Swap(size_t i, size_t j)
{
    std::swap(position[i], position[j]);
    std::swap(velocity[i], velocity[j]);
    std::swap(animatedVelocity[i], animatedVelocity[j]);
    std::swap(rotation[i], rotation[j]);
    std::swap(size[i], size[j]);
    std::swap(color[i], color[j]);
    std::swap(randomSeed[i], randomSeed[j]);
    std::swap(lifetime[i], lifetime[j]);
    std::swap(startLifetime[i], startLifetime[j]);
    if (usesAxisOfRotation)
        std::swap(axisOfRotation[i], axisOfRotation[j]);
    if (usesRotationalSpeed)
        std::swap(rotationalSpeed[i], rotationalSpeed[j]);
    for (int k = 0; k < numEmitAccumulators; ++k)
        std::swap(emitAccumulator[k][i], emitAccumulator[k][j]);
}

// Writes the source's particles to slots at up to at + n, so 3 particles at 5 fill slots 5 to 7.
// Nothing is resized: this buffer must already be long enough.
void ParticleSystemParticles::CopyFrom(const ParticleSystemParticles& source, size_t at, bool copyAxis, bool copyAccumulators)
{
    const size_t n = source.GetParticleCount();
    if (n == 0)
        return;
    // A raw byte copy, so both arrays need the same plain element type and the two ranges must not
    // overlap.
    auto copy = [&](auto& to, const auto& from) { std::memcpy(to.data() + at, from.data(), n * sizeof(from[0])); };
    copy(position, source.position);
    copy(velocity, source.velocity);
    copy(animatedVelocity, source.animatedVelocity);
    copy(rotation, source.rotation);
    // This buffer's flag decides whether the array is filled, the source's only where the values
    // come from; without them the new slots are set to zero.
    if (usesRotationalSpeed)
    {
        if (source.usesRotationalSpeed)
            copy(rotationalSpeed, source.rotationalSpeed);
        else
            rotationalSpeed.fill(at, at + n, 0.0f);
    }
    copy(size, source.size);
    copy(color, source.color);
    copy(randomSeed, source.randomSeed);
    copy(lifetime, source.lifetime);
    copy(startLifetime, source.startLifetime);
    // With copyAxis false the slots keep what they hold, so the caller has to fill the axes.
    if (copyAxis && usesAxisOfRotation)
    {
        if (source.usesAxisOfRotation)
            copy(axisOfRotation, source.axisOfRotation);
        else
            axisOfRotation.fill(at, at + n, kDefaultAxis);
    }
    if (copyAccumulators)
    {
        // With two accumulators here and one in the source, the first is copied and the second set
        // to zero.
        for (int k = 0; k < numEmitAccumulators; ++k)
        {
            if (k < source.numEmitAccumulators)
                copy(emitAccumulator[k], source.emitAccumulator[k]);
            else
                emitAccumulator[k].fill(at, at + n, 0.0f);
        }
    }
}

// The bytes needed for n particles. The base is 15 words, or 60 bytes each; with rotational speed,
// axis and two accumulators it is 21 words, so 100 particles take 8400 bytes. The accumulator
// count must not be negative, as the cast would make it huge.
size_t ParticleSystemParticles::GetExternalStorageSize(size_t n, bool axis, bool rotationalSpeed, int accumulators)
{
    // Three vectors and six single words, then the optional arrays.
    size_t words = 9 + 6;
    if (rotationalSpeed)
        words += 1;
    if (axis)
        words += 3;
    words += size_t(accumulators);
    return n * words * 4;
}

// The flags and accumulator count must already match the arguments given to
// GetExternalStorageSize, or the arrays run past the block. The block pointer is a local copy, so
// the caller's own does not move.
void ParticleSystemParticles::AssignExternalStorage(uint8_t* block, size_t n)
{
    Carve(position, block, n);
    Carve(velocity, block, n);
    Carve(animatedVelocity, block, n);
    Carve(rotation, block, n);
    if (usesRotationalSpeed)
        Carve(rotationalSpeed, block, n);
    Carve(size, block, n);
    Carve(color, block, n);
    Carve(randomSeed, block, n);
    Carve(lifetime, block, n);
    Carve(startLifetime, block, n);
    if (usesAxisOfRotation)
        Carve(axisOfRotation, block, n);
    for (int k = 0; k < numEmitAccumulators; ++k)
        Carve(emitAccumulator[k], block, n);
}

// Overwrites the first n particles without resizing, so the buffer must already hold n. Values are
// taken as they are, without the lifetime limit that EmitParticle applies.
void ParticleSystemParticles::CopyFromScriptRecords(const ParticleScriptRecord* records, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const ParticleScriptRecord& r = records[i];
        position[i] = r.position;
        velocity[i] = r.velocity;
        animatedVelocity[i] = r.animatedVelocity;
        if (usesAxisOfRotation)
            axisOfRotation[i] = r.axisOfRotation;
        rotation[i] = r.rotation;
        if (usesRotationalSpeed)
            rotationalSpeed[i] = r.angularVelocity;
        size[i] = r.size;
        color[i] = r.color;
        randomSeed[i] = r.randomSeed;
        lifetime[i] = r.lifetime;
        startLifetime[i] = r.startLifetime;
        // A record has room for two accumulators; further ones keep their present values.
        if (numEmitAccumulators > 0)
            emitAccumulator[0][i] = r.emitAccumulator0;
        if (numEmitAccumulators > 1)
            emitAccumulator[1][i] = r.emitAccumulator1;
    }
}

// Fields whose array is off are left untouched in the record, so the caller should set them
// beforehand if it reads them. At most n existing particles may be asked for.
void ParticleSystemParticles::CopyToScriptRecords(ParticleScriptRecord* records, size_t n) const
{
    for (size_t i = 0; i < n; ++i)
    {
        ParticleScriptRecord& r = records[i];
        r.position = position[i];
        r.velocity = velocity[i];
        r.animatedVelocity = animatedVelocity[i];
        if (usesAxisOfRotation)
            r.axisOfRotation = axisOfRotation[i];
        r.rotation = rotation[i];
        if (usesRotationalSpeed)
            r.angularVelocity = rotationalSpeed[i];
        r.size = size[i];
        r.color = color[i];
        r.randomSeed = randomSeed[i];
        r.lifetime = lifetime[i];
        r.startLifetime = startLifetime[i];
        if (numEmitAccumulators > 0)
            r.emitAccumulator0 = emitAccumulator[0][i];
        if (numEmitAccumulators > 1)
            r.emitAccumulator1 = emitAccumulator[1][i];
    }
}
