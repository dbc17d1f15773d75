// Any bytes as a serialized file of the real engine classes.
#include "tests/Runtime/Serialization/Fuzz/SerializedFileFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>
#include <unordered_set>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Kinemo/AnimationSet.h"
#include "Runtime/Animation/Kinemo/ClipSampling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "tests/Support/DestroyGameObjects.h"
#include "tests/Support/QuietDataWriterEngine.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
// Loading every object of a huge table proves nothing more than a few do.
const size_t kMaxObjectsPerInput = 64;

// The folder of the built assemblies (the engine's, the sample's scripts): from the
// environment, else the build's default.
const char* ManagedFolder()
{
    if (const char* folder = std::getenv("NORVA_FUZZ_MANAGED"))
        return folder;
#ifdef NORVA_FUZZ_MANAGED_DIR
    return NORVA_FUZZ_MANAGED_DIR;
#else
    return nullptr;
#endif
}
}

void FuzzSerializedFileInitialize()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    StartQuietDataWriterEngine();
    // With the script runtime started, script managers and script components in the input
    // load their assemblies and scripts as in the player.
    if (const char* managed = ManagedFolder())
    {
        std::string error;
        if (!StartDataWriterScripts(managed, error))
        {
            std::fprintf(stderr, "serialized-file fuzz: %s\n", error.c_str());
            std::abort();
        }
    }
}

namespace
{
// A component that outlived the destroy rules must not name a game object they deleted:
// the next use would read freed memory. Checked on the raw links, before anything
// resolves them.
void CheckNoLinkToDeletedObjects(const std::vector<Object*>& live)
{
    const std::unordered_set<const Object*> alive(live.begin(), live.end());
    for (Object* object : live)
    {
        if (!IsDerivedFromClassID(object->GetClassID(), kClassComponent))
            continue;
        const Object* owner = static_cast<Component*>(object)->GetGameObjectRefConst().GetResolvedObject();
        if (owner != nullptr && alive.count(owner) == 0)
        {
            std::fprintf(stderr, "%s %d still names a deleted game object %p\n", object->GetClassName(), object->GetInstanceID(),
                         (void*)owner);
            std::abort();
        }
    }
}
}

namespace
{
// A loaded clip's Kinemo curves sampled as an animator samples them: forward,
// at the same time again, back, and by slot.
void SampleLoadedClips(const std::vector<Object*>& objects)
{
    kinemo::memory::KinemoAllocator allocator(kMemAnimation);
    std::vector<float> values;
    for (Object* object : objects)
    {
        if (object->GetClassID() != kClassAnimationClip)
            continue;
        const kinemo::ClipMuscleConstant* muscle = static_cast<AnimationClip*>(object)->MuscleClipIfPresent();
        if (muscle == nullptr || muscle->m_Clip.IsNull())
            continue;
        const kinemo::Clip& clip = *muscle->m_Clip;
        const uint32_t curves = kinemo::GetClipCurveCount(*muscle);
        kinemo::ClipMemory* memory = kinemo::CreateClipMemory(&clip, curves, allocator);
        values.assign(curves + 1, 0.0f);
        const float start = muscle->m_StartTime, stop = muscle->m_StopTime;
        for (float time : {start, 0.5f * (start + stop), 0.5f * (start + stop), stop, start - 1.0f})
        {
            kinemo::SampleClip(clip, time, *memory, values.data());
            kinemo::SampleRootX(*muscle, *memory, time);
            kinemo::SampleMotionX(*muscle, *memory, time);
            kinemo::SampleGoalX(*muscle, *memory, time, 3);
        }
        kinemo::DestroyClipMemory(memory, allocator);
    }
}
}

namespace
{
// A loaded avatar's queries over every human bone, as an animator and scripts ask them.
void QueryLoadedAvatars(const std::vector<Object*>& objects)
{
    const kinemo::float4 parent{0.1f, 0.2f, 0.3f, 0.9f};
    for (Object* object : objects)
    {
        if (object->GetClassID() != kClassAvatar)
            continue;
        Avatar& avatar = *static_cast<Avatar*>(object);
        float sum = avatar.GetHumanScale() + avatar.GetLeftFeetBottomHeight() + avatar.GetRightFeetBottomHeight();
        for (int bone = 0; bone < 54; ++bone)
        {
            sum += avatar.GetAxisLength(bone) + avatar.GetPreRotation(bone).w + avatar.GetLimitSign(bone).x;
            sum += avatar.GetZYPostQ(bone, parent, parent).w + avatar.GetZYRoll(bone, parent).w;
        }
        (void)sum;
    }
}
}

size_t FuzzSerializedFileOneInput(const uint8_t* data, size_t size)
{
    // The blocks are reused between inputs: only the first size bytes are ever read.
    const size_t blockSize = kSerializedFileMemoryBlockSize;
    static std::vector<uint8_t> image;
    const size_t needed = ((size + blockSize - 1) / blockSize + 1) * blockSize;
    if (image.size() < needed)
        image.resize(needed);
    if (size != 0)
        std::memcpy(image.data(), data, size);
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < image.size(); offset += blockSize)
        blocks.push_back(image.data() + offset);

    PersistentManager& manager = GetPersistentManager();
    if (manager.LoadMemoryBlockStream("fuzz", blocks.data(), size, 0))
    {
        SerializedFile* file = manager.GetSerializedFile("fuzz");
        std::vector<int32_t> ids;
        for (const ObjectTableEntry& entry : file->GetObjectTable())
        {
            if (ids.size() == kMaxObjectsPerInput)
                break;
            ids.push_back(entry.localIdentifierInFile);
        }
        // Loading one object may load others it refers to: all of them are freed below.
        for (int32_t id : ids)
            manager.LoadObject(manager.GetInstanceIDFromPathAndLocalID("fuzz", id));
    }
    std::vector<Object*> objects;
    FindAllDerivedObjects(0, &objects, false);
    size_t loaded = 0;
    for (Object* object : objects)
        loaded += object->GetInstanceID() > 0 ? 1 : 0;
    SampleLoadedClips(objects);
    QueryLoadedAvatars(objects);
    // As the player ends: the game objects through the destroy rules, then the rest.
    DestroyAllGameObjects();
    objects.clear();
    FindAllDerivedObjects(0, &objects, false);
    CheckNoLinkToDeletedObjects(objects);
    std::vector<Object*> fromFiles;
    for (Object* object : objects)
        if (object->GetInstanceID() > 0)
            fromFiles.push_back(object);
    DeleteObjectsUnderLock(fromFiles);
    // A fresh manager per input keeps the remapper and path tables small.
    CleanupPersistentManager();
    InitPersistentManager();
    return loaded;
}
