// The builtin shaders of the builtin resource file, loaded (and so parsed) at
// graphics start-up.
#pragma once

// Loads every shader of the builtin resource file, then makes the error shader
// the default; a missing file loads nothing.
void LoadBuiltinShaders();
