// GL headers and the counted-call wrapper, for the .cpp files of the GLES layer only.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cstdint>
#include <type_traits>
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"

// Every GL call of the device goes through this, so state tests can count them.
#define GLES_CALL(call) (CountGLESCall(), call)

template<typename T>
inline int64_t GLESCallArgument(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return int64_t(reinterpret_cast<intptr_t>(value));
    else
        return int64_t(value);
}

template<typename... A>
inline void RecordGLESCallArguments(const char* name, A... arguments)
{
    const int64_t values[] = {GLESCallArgument(arguments)..., 0};
    RecordGLESCall(name, values, int(sizeof...(A)));
}

// Counted and recorded with its arguments (draws, buffer and attribute binding,
// uniform uploads). The arguments are evaluated twice: pass plain values.
#define GLES_CALL_RECORDED(function, ...) (RecordGLESCallArguments(#function, __VA_ARGS__), GLES_CALL(function(__VA_ARGS__)))

// The allocation tracker's key of a GL buffer (textures use their texture IDs).
inline uintptr_t GLBufferMemoryKey(unsigned name) { return uintptr_t(name) | uintptr_t(0xC0000000u); }
