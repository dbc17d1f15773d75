// The camera-facing ribbon that line and trail renderers draw: two vertices per
// point (position, colour, first texture coordinate), offset sideways in the
// camera's screen plane by half the width at that point.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

struct LineParameters
{
    void* outVertices = nullptr;             // 2 x point count vertices of 24 bytes
    MinMaxAABB* bounds = nullptr;            // widened by every input point
    const ColorRGBA32* colorTable = nullptr; // five colours, or null for the two below
    ColorRGBA32 startColor;
    ColorRGBA32 endColor;
    Matrix4x4f viewMatrix; // world to camera
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    // "LineParameters": the widths and colours; the pointers and the matrix are
    // set for each draw.
    static const char* GetTypeString() { return "LineParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth", 2048);
        transfer.Transfer(endWidth, "endWidth", 2048);
        transfer.Transfer(startColor, "m_StartColor", 2048);
        transfer.Transfer(endColor, "m_EndColor", 2048);
    }
};

// Writes the strip of count (at least 2) points in camera space.
void BuildCameraFacingStrip(LineParameters& parameters, const Vector3f* points, int count);
