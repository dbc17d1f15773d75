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

// Tests: the next call of the named operation (its function name) fails with
// kProceduralKitInjectedFailure. Null clears.
void substanceKitInjectFailure(const char* operation);
