// Compressed rotation curves of clips stored with compression: key times in
// steps of 1/100 s, quaternions in 32 bits, slopes in 6 bits each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Filters/Mesh/PackedBitVector.h"

struct QuaternionCurve;

// Unit quaternions of 32 bits each: a 3-bit header (left-out component, its
// sign), then the other three components in 9 or 10 bits.
struct PackedBitVectorQuat
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Align();
    }
};

void EncodeQuaternions(PackedBitVectorQuat& vector, const Quaternionf* quaternions, int count);
// False (nothing written) when the data is shorter than the items need.
bool DecodeQuaternions(const PackedBitVectorQuat& vector, Quaternionf* output);

// Key times of a rotation curve as differences of 1/100 s steps.
void EncodeKeyTimes(PackedBitVectorInt& vector, const AnimationCurveQuat& curve);

struct CompressedAnimationCurve
{
    std::string m_Path;
    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Align();
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

void CompressRotationCurve(CompressedAnimationCurve& output, const QuaternionCurve& curve);
// False, leaving the curve with no keys, when the record is not well formed: a
// bit size above 32, data shorter than the items need, or item counts that
// disagree (values other than the key count, slopes other than 4n or 8n).
bool DecompressRotationCurve(const CompressedAnimationCurve& record, QuaternionCurve& curve);
