// The kit's package and linked-binary formats (little-endian):
//   package: "NPKG", u32 version 1, u32 graph count, graphs of
//     str name, u32 input count, inputs (u32 uid, u8 type, str name, u32 value[4]),
//     u32 output count, outputs (u32 uid, u8 node, u32 source input uid, u32 params[4]);
//   linked:  "NLNK", u32 version 1, u32 graph count, graphs of
//     u32 input count, inputs (u32 uid, u8 type, u8 constant, str name, u32 value[4]),
//     u32 node count, nodes (as package outputs),
//     u32 output count, outputs (u32 uid, u32 format, u32 mipmaps, u8 levels,
//       four sources of u32 node uid, u32 channel, f32 min, f32 max);
//   str: u16 length, bytes.
// Readers check every count against the bytes that remain before using it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/ProceduralKit/ProceduralKit.h"

// Input types: float1-4, int1, image, int2-4.
enum ProceduralInputType : uint8_t
{
    kProceduralInputFloat1 = 0,
    kProceduralInputFloat4 = 3,
    kProceduralInputInt1 = 4,
    kProceduralInputImage = 5,
    kProceduralInputInt2 = 8,
    kProceduralInputInt4 = 10,
};
bool IsProceduralInputType(unsigned type);

// Node kinds: colour from a float4 input, gradient, checker, hash noise on
// "$randomseed", image pass-through, a "$time" phase.
enum ProceduralNodeKind : uint8_t
{
    kProceduralNodeColor = 0,
    kProceduralNodeGradient = 1,
    kProceduralNodeChecker = 2,
    kProceduralNodeNoise = 3,
    kProceduralNodeImage = 4,
    kProceduralNodeTimePhase = 5,
    kProceduralNodeKindCount = 6,
};

struct ProceduralInput
{
    uint32_t uid = 0;
    uint8_t type = 0;
    bool constant = false;
    std::string name;
    uint32_t value[4] = {0, 0, 0, 0};
};

struct ProceduralNode
{
    uint32_t uid = 0;
    uint8_t kind = 0;
    uint32_t source = 0; // input UID for colour and image nodes, else 0
    uint32_t params[4] = {0, 0, 0, 0};
};

struct ProceduralLinkedOutput
{
    uint32_t uid = 0;
    uint32_t format = 0;
    uint32_t mipmaps = 0;
    bool useLevels = false;
    ProceduralChannelSource sources[4] = {};
};

struct ProceduralGraph
{
    std::string name;
    std::vector<ProceduralInput> inputs;
    std::vector<ProceduralNode> nodes;
    std::vector<ProceduralLinkedOutput> outputs; // linked binaries and created outputs only
};

constexpr size_t kMaxProceduralGraphs = 64;
constexpr size_t kMaxProceduralRecords = 1024; // inputs, nodes or outputs of one graph

unsigned ReadProceduralPackage(const void* bytes, size_t size, std::vector<ProceduralGraph>& graphs);
unsigned ReadProceduralLinked(const void* bytes, size_t size, std::vector<ProceduralGraph>& graphs);
std::vector<uint8_t> WriteProceduralLinked(const std::vector<ProceduralGraph>& graphs);
// The graph's node or input of a UID, null when none.
const ProceduralNode* FindProceduralNode(const ProceduralGraph& graph, uint32_t uid);
const ProceduralInput* FindProceduralInput(const ProceduralGraph& graph, uint32_t uid);

// Failure injection shared by the kit's operations.
bool ProceduralKitShouldFail(const char* operation);
