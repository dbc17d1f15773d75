// UVModule: texture-sheet animation. At render time it writes each particle's
// position in the sheet (0 to 1) from a curve over normalized age, repeated a
// whole number of times over the life, across the sheet or along one row.
#pragma once

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class UVModule : public ParticleSystemModule
{
public:
    enum AnimationType
    {
        kWholeSheet = 0,
        kSingleRow = 1,
    };

    UVModule();

    // sheetIndices[i] for i in [from, to).
    void Update(const ParticleSystemParticles& ps, float* sheetIndices, size_t from, size_t to);
    void CheckConsistency();
    void GetNumTiles(int& x, int& y) const
    {
        x = tilesX;
        y = tilesY;
    }

    static const char* GetTypeString() { return "UVModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }

    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    bool randomRow;
};

enum : uint32_t
{
    kUVModuleSeed = 0x13740583,
    kUVModuleRowSeed = 0xAF502044,
};
