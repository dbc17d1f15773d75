// The mesh tests' engine and mesh builder.
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include <cstring>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/NamedObject.h"
#include "tests/Support/EngineOnce.h"

namespace
{
// A minimal object that reports the mesh filter's class ID, so messages registered for that class
// reach it and can be logged.
class TestMeshUser : public NamedObject
{
public:
    TestMeshUser(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }
    int QueryClassID() const override { return kClassMeshFilter; }
};

// Adds one entry per message received, made of the message name, a colon and the object's name,
// with ":no mesh" at the end when the arguments don't name a mesh.
void LogMeshMessage(void* receiver, int messageID, MessageArgs& args)
{
    Object* object = static_cast<Object*>(receiver);
    // The data names the mesh (class 43).
    const bool namesMesh = args.parameterType == kClassMesh && args.data != 0;
    MeshMessageLog().push_back(std::string(GetMessageHandler()->GetMessageName(messageID)) + ":" + object->GetName() +
                               (namesMesh ? "" : ":no mesh"));
}

void RegisterTestMeshUser()
{
    // The base class is registered first because the next call names it as the parent.
    RegisterEngineClassByID(kClassNamedObject);
    RegisterClass(kClassMeshFilter, kClassNamedObject, "MeshFilter", sizeof(TestMeshUser), &NewObjectForFactory<TestMeshUser>,
                  false);
}

void RegisterMeshUserMessages()
{
    RegisterMessageCallback(kClassMeshFilter, kOnDidModifyMesh, &LogMeshMessage, 0);
    RegisterMessageCallback(kClassMeshFilter, kOnDidModifyMeshBounds, &LogMeshMessage, 0);
    RegisterMessageCallback(kClassMeshFilter, kOnDidModifyMeshDelete, &LogMeshMessage, 0);
}
}

// One log for the whole process. Nothing here empties it, so a test that checks entries must clear
// it first.
std::vector<std::string>& MeshMessageLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

bool StartMeshTestEngine()
{
    // The class and the callbacks are handed over as hooks, because both have to be in place
    // before engine start-up finishes.
    EngineOptions options;
    options.registerStandInClasses = &RegisterTestMeshUser;
    options.beforePostInitialize = &RegisterMeshUserMessages;
    return InitializeEngineOnce(options);
}

Object* NewMeshUserObject(const char* name)
{
    Object* user = ProduceObject(kClassMeshFilter, 0, kMemBaseObject, kCreateObjectDefault);
    user->SetName(name);
    return user;
}

Mesh* NewMesh() { return static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault)); }

void BuildMesh(Mesh& mesh, const std::vector<Vector3f>& positions, const std::vector<std::vector<uint16_t>>& subMeshes,
               uint32_t extraChannels, int topology)
{
    const uint32_t count = uint32_t(positions.size());
    // Positions are included whatever the caller asks for, since the loop below writes them.
    const uint32_t mask = (1u << kShaderChannelVertex) | extraChannels;
    mesh.ResizeVerticesDefault(count, mask);
    mesh.InitChannelsToDefault(0, count, mask);
    StrideIterator<Vector3f> p = mesh.GetVertexData().MakeVector3ChannelIterator(kShaderChannelVertex);
    for (uint32_t i = 0; i < count; ++i)
        p[i] = positions[i];

    MeshIndexBuffer& buffer = mesh.GetIndexBuffer();
    MeshSubMeshes& subs = mesh.GetSubMeshes();
    // Emptied first, so building into a used mesh replaces its triangles instead of adding to
    // them.
    buffer.clear();
    subs.clear();
    for (const std::vector<uint16_t>& indices : subMeshes)
    {
        SubMesh sub;
        // An offset in bytes, not indices: after a first sub-mesh of 6 indices the second starts
        // at 12.
        sub.firstByte = uint32_t(buffer.size());
        sub.indexCount = uint32_t(indices.size());
        sub.topology = topology;
        subs.push_back(sub);
        // The old size is kept because resizing changes it, and the copy has to start where the
        // new bytes begin. An empty list skips the copy, as its data pointer may be null.
        const size_t at = buffer.size();
        buffer.resize(at + 2 * indices.size());
        if (!indices.empty())
            std::memcpy(buffer.data() + at, indices.data(), 2 * indices.size());
    }
    // Vertex ranges depend on the indices, so they are worked out once the whole buffer is filled.
    for (uint32_t i = 0; i < subs.size(); ++i)
        mesh.UpdateSubMeshVertexRange(i);
    mesh.ComputeBounds();
    mesh.SetChannelsDirty(mask, true);
}
