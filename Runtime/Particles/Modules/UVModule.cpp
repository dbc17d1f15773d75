// UVModule: sheet positions per particle and the clamps after a read.
#include "Runtime/Particles/Modules/UVModule.h"

#include <cmath>

// Turns each particle's normalized age into a position in a texture sheet, across the whole sheet
// or inside one row's share of it. Update draws its random numbers from the particle's own seed,
// so a particle keeps its curve blend and its row from call to call. Update divides by the tile
// counts, so CheckConsistency has to bring both to at least 1 first.
UVModule::UVModule()
    : ParticleSystemModule(false)
    , tilesX(1)
    , tilesY(1)
    , animationType(kWholeSheet)
    , rowIndex(0)
    , cycles(1.0f)
    , randomRow(true)
{
}

void UVModule::Update(const ParticleSystemParticles& ps, float* sheetIndices, size_t from, size_t to)
{
    auto fraction = [this, &ps](size_t i) {
        const float r = ParticleRandomFloat(ps.randomSeed[i], kUVModuleSeed);
        // Only the fractional part is kept: with 3 cycles a curve value of 0.5 gives 1.5, hence
        // 0.5, and a product of exactly 1 wraps to 0.
        const float x = cycles * frameOverTime.Evaluate(NormalizedAge(ps, i), r);
        return x - std::floor(x);
    };
    if (animationType == kWholeSheet)
    {
        for (size_t i = from; i < to; ++i)
            sheetIndices[i] = fraction(i);
        return;
    }
    if (animationType != kSingleRow)
        return;
    // One row's share of the sheet; the 64-bit product cannot overflow. With 4 by 2 tiles h is
    // 0.5, so row 1 spans 0.5 to 1 and a fraction of 0.25 gives 0.625.
    const float h = float(tilesX) * (1.0f / float(int64_t(tilesX) * tilesY));
    const float lastRow = float(tilesY - 1);
    if (!randomRow)
    {
        const float row = std::floor(float(tilesY) * (float(rowIndex) * h));
        const float start = h * row;
        const float end = h + start;
        for (size_t i = from; i < to; ++i)
        {
            const float f = fraction(i);
            sheetIndices[i] = end * f + start * (1.0f - f);
        }
        return;
    }
    for (size_t i = from; i < to; ++i)
    {
        const float f = fraction(i);
        const float q = ParticleRandomFloat(ps.randomSeed[i], kUVModuleRowSeed);
        // A draw of exactly 1 would pick the row below the sheet: it takes the last one.
        const float row = std::fmin(std::floor(float(tilesY) * q), lastRow);
        const float start = h * row;
        sheetIndices[i] = (1.0f - f) * start + f * (h + start);
    }
}

void UVModule::CheckConsistency()
{
    animationType = animationType < 0 ? kWholeSheet : (animationType > 1 ? kSingleRow : animationType);
    if (tilesX <= 1)
        tilesX = 1;
    if (tilesY <= 1)
        tilesY = 1;
    // Truncated toward zero; NaN and values beyond the integer range stay in it.
    const int n = cycles >= 1.0f ? (cycles < 2147483520.0f ? int(cycles) : 2147483520) : 0;
    cycles = n > 1 ? float(n) : 1.0f;
    // Must follow the tilesY clamp, whose corrected value sets the last valid row.
    rowIndex = rowIndex < 0 ? 0 : (rowIndex < tilesY - 1 ? rowIndex : tilesY - 1);
    const float s = frameOverTime.scalar;
    frameOverTime.SetScalar(s < 0.0f ? 0.0f : (s < 1.0f ? s : 1.0f));
}
