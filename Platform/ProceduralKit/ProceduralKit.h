// The procedural-texture kit's linker: packages of procedural graphs are
// pushed in, their outputs re-described (channel shuffles, pixel format),
// inputs folded into constants, outputs selected, and a linked binary made for
// the kit's engine. Every call returns 0 on success, else an error code.
#pragma once

#include <cstddef>
#include <cstdint>

enum ProceduralKitError : unsigned
{
    kProceduralKitOk = 0,
    kProceduralKitBadArgument = 1,
    kProceduralKitBadVersion = 2,
    kProceduralKitBadData = 3,
    kProceduralKitUnknownUID = 4,
    kProceduralKitUnsupportedFormat = 5,
    kProceduralKitInjectedFailure = 6,
};

// Linker context versions and targets the kit knows.
constexpr unsigned kProceduralLinkerVersion = 0x10001;
constexpr unsigned kProceduralLinkerTarget = 19;
// Linker callback kinds.
constexpr unsigned kProceduralLinkerCallbackUIDChanged = 4;
// Output formats: raw 8-bit RGBA, and the two block-compressed ones.
constexpr unsigned kProceduralFormatRaw = 0;
constexpr unsigned kProceduralFormatDXT1 = 1;
constexpr unsigned kProceduralFormatDXT5 = 17;

struct ProceduralLinkerContext;
struct ProceduralLinkerHandle;

// (user data, kind 0 output or 1 input, previous UID, new UID).
typedef void (*ProceduralLinkerUIDChanged)(void* userData, unsigned kind, unsigned previousUID, unsigned newUID);

// One destination byte of a new output: a source output's channel, with two
// levels when the output's levels are used.
struct ProceduralChannelSource
{
    uint32_t outputUID;
    uint32_t channel;
    float levelMin;
    float levelMax;
};

// Select modes.
constexpr unsigned kProceduralSelectOne = 1;  // adds the output and what is made from it
constexpr unsigned kProceduralSelectNone = 2; // with UID 0: clears the selection

unsigned substanceLinkerContextInit(ProceduralLinkerContext** context, unsigned version, unsigned target);
unsigned substanceLinkerContextSetCallback(ProceduralLinkerContext* context, unsigned type, void* function);
unsigned substanceLinkerContextRelease(ProceduralLinkerContext* context);
unsigned substanceLinkerHandleInit(ProceduralLinkerHandle** handle, ProceduralLinkerContext* context);
unsigned substanceLinkerHandleRelease(ProceduralLinkerHandle* handle);
unsigned substanceLinkerHandlePushAssemblyMemory(ProceduralLinkerHandle* handle, const void* package, size_t size);
// sources in destination byte order; mode must be 2.
unsigned substanceLinkerHandleCreateOutput(ProceduralLinkerHandle* handle, const ProceduralChannelSource sources[4],
                                           unsigned useLevels, unsigned format, unsigned mipmaps, unsigned mode,
                                           uint32_t* newUID);
unsigned substanceLinkerHandleConstifyInput(ProceduralLinkerHandle* handle, uint32_t inputUID, const int32_t values[4]);
unsigned substanceLinkerHandleSelectOutputs(ProceduralLinkerHandle* handle, unsigned mode, uint32_t uid);
// The binary stays the handle's until it is released or links again.
unsigned substanceLinkerHandleLink(ProceduralLinkerHandle* handle, const void** binary, size_t* size);

// ---------------------------------------------------------------------------
// The kit's engine: contexts with the owner's callbacks, handles made from a
// linked binary, inputs and outputs pushed, and computation on the calling
// thread, every callback of it arriving before start returns.

constexpr unsigned kProceduralEngineVersion = 0x10003;

// Engine callback types and their signatures.
enum ProceduralCallbackType
{
    kProceduralCallbackOutputReady = 2,  // void (handle, output index)
    kProceduralCallbackRaiseBudget = 3,  // void ()
    kProceduralCallbackMalloc = 5,       // void* (size, alignment)
    kProceduralCallbackFree = 6,         // void (pointer)
    kProceduralCallbackInputImage = 9,   // void (handle, ignored, input index, ignored, description)
    kProceduralCallbackPassThrough = 10, // void* (value)
};

struct ProceduralContext;
struct ProceduralHandle;

typedef void (*ProceduralOutputReady)(ProceduralHandle* handle, unsigned outputIndex);
typedef void (*ProceduralRaiseBudget)();
typedef void* (*ProceduralMalloc)(size_t size, size_t alignment);
typedef void (*ProceduralFree)(void* pointer);
struct ProceduralKitTextureInput;
typedef void (*ProceduralInputImage)(ProceduralHandle* handle, unsigned ignored, unsigned inputIndex, unsigned ignored2,
                                     ProceduralKitTextureInput* description);
typedef void* (*ProceduralPassThrough)(void* value);

// One computed texture (or an image input's pixels): raw RGBA bytes, or DXT blocks.
struct ProceduralKitTexture
{
    void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t pixelFormat;
    uint8_t channelOrder;
    uint8_t mipCount;
    uint8_t pad;
};

// The value of an image input: the engine's record of its pixels, and the
// layout the kit wants them in.
struct ProceduralKitTextureInput
{
    ProceduralKitTexture texture;
    uint32_t level0Width;
    uint32_t level0Height;
    uint8_t pixelFormat;
    uint8_t mipCount;
    uint8_t pad[2];
};

// Resources: processor use per slot (1 do not use, 9 use fully) and a memory budget.
struct ProceduralResources
{
    uint8_t processors[32];
    uint64_t memoryBudget;
    uint32_t reserved[4];
};

struct ProceduralOutputDesc
{
    uint32_t uid;
    uint32_t format;
    uint32_t mipmaps;
};

struct ProceduralInputDesc
{
    uint32_t uid;
    uint32_t type;
    const char* name;
};

// Push flags.
constexpr unsigned kProceduralPushHint = 0x800;
constexpr unsigned kProceduralPushOutputs = 2;
// Largest side of a computed output, as a power of two.
constexpr unsigned kProceduralMaxSizeLog2 = 11;

unsigned substanceContextInit(ProceduralContext** context, void* owner, unsigned version, unsigned reserved);
unsigned substanceContextSetCallback(ProceduralContext* context, unsigned type, void* function);
unsigned substanceContextRelease(ProceduralContext* context);
unsigned substanceHandleInit(ProceduralHandle** handle, ProceduralContext* context, const void* binary, size_t size,
                             unsigned reserved);
unsigned substanceHandleRelease(ProceduralHandle* handle);
unsigned substanceHandleSwitchResources(ProceduralHandle* handle, unsigned reserved, const ProceduralResources* resources,
                                        unsigned reserved2, unsigned reserved3);
// value: four floats (types 0-3), four 32-bit integers (4, 8-10) or a ProceduralKitTextureInput (5).
unsigned substanceHandlePushSetInput(ProceduralHandle* handle, unsigned flags, unsigned inputIndex, unsigned inputType,
                                     const void* value);
unsigned substanceHandlePushOutputs(ProceduralHandle* handle, unsigned flags, const uint32_t* uids, unsigned count,
                                    unsigned reserved);
unsigned substanceHandleStart(ProceduralHandle* handle, unsigned reserved);
unsigned substanceHandleFlush(ProceduralHandle* handle);
unsigned substanceHandleGetOutputDesc(ProceduralHandle* handle, unsigned index, ProceduralOutputDesc* desc);
unsigned substanceHandleGetInputDesc(ProceduralHandle* handle, unsigned index, ProceduralInputDesc* desc);
// mode 2: the ready output at firstIndex (count 1); its pixels become the caller's.
unsigned substanceHandleGetOutputs(ProceduralHandle* handle, unsigned mode, unsigned firstIndex, unsigned count,
                                   ProceduralKitTexture* texture);

// Tests: the next call of the named operation (its function name) fails with
// kProceduralKitInjectedFailure. Null clears.
void substanceKitInjectFailure(const char* operation);
