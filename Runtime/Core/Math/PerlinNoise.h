// Improved gradient noise evaluated on the plane z = 0.
#pragma once

// The raw noise value at (x, y); 0 at integer points. The field is mirrored
// about both axes (negative inputs read their absolute values).
float PerlinNoise2D(float x, float y);
