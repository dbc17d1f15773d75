// EmissionModule: how many particles a step emits, continuously at a rate (per
// second of system time, or per unit the emitter moved) plus up to four bursts
// at fixed system times, and the state that carries the fraction between steps.
#pragma once

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxBursts = 4;
    enum Type
    {
        kEmissionTypeTime = 0,
        kEmissionTypeDistance = 1,
    };

    EmissionModule();

    // The counts of one step from tBefore to tAfter (tAfter < tBefore: the system
    // looped during the step): total with bursts, continuous from the rate alone.
    void Emit(ParticleEmissionState& emission, uint32_t& total, uint32_t& continuous, const Vector3f& emitterVelocity,
              float tBefore, float tAfter, float dt, float duration);
    // The rate's scalar and the burst times not below 0; at most four bursts.
    void CheckConsistency();
    bool IsDistanceType() const { return m_Type != kEmissionTypeTime; }

    static const char* GetTypeString() { return "EmissionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kCountNames[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kTimeNames[kMaxBursts] = {"time0", "time1", "time2", "time3"};
        TransferEnabled(transfer);
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(rate, "rate");
        for (int k = 0; k < kMaxBursts; ++k)
            transfer.Transfer(burstCounts[k], kCountNames[k]);
        for (int k = 0; k < kMaxBursts; ++k)
            transfer.Transfer(burstTimes[k], kTimeNames[k]);
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
    }

    int32_t m_Type;
    MinMaxCurve rate;
    float burstTimes[kMaxBursts];
    uint16_t burstCounts[kMaxBursts];
    uint8_t m_BurstCount;
};
