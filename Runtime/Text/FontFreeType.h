// The process's one FreeType library, made on the engine allocator when the font
// class starts and destroyed when it ends.
#pragma once

#include <cstdint>

struct FT_LibraryRec_;

// Null before the font class started or when FreeType could not start.
FT_LibraryRec_* GetFontFreeTypeLibrary();
void InitializeFontFreeType();
void CleanupFontFreeType();
// FreeType load flags of a font rendering mode; reports an unknown mode.
int GetFontRenderingLoadFlags(int renderingMode);
// Changes whenever an open face is closed or replaced, or the system font index
// is dropped: what rendering found before may differ afterwards.
uint64_t GetFontFaceGeneration();
void AdvanceFontFaceGeneration();
