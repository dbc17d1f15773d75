// Shader warm-up (every pass of every loaded shader drawn once per compiled
// keyword variant, invisibly) and the small draw helpers of the render loops.
#pragma once

class Material;

// Draws one invisible triangle per pass and variant; prints what it warmed.
void WarmupAllShaders();

// The current quality level's soft-vegetation switch.
bool GetSoftVegetationEnabled();

// False when the pass (of the material's shader's active sub-shader) requires
// an option that is off; soft vegetation is the only option there is.
bool CheckShouldRenderPass(int passIndex, Material& material);
