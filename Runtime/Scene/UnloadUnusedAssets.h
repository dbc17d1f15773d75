// Unused-asset collection: a mark-and-sweep over the loaded objects that frees
// every asset and prefab object nothing alive refers to. Scene game objects and
// transforms are never touched. Main thread only.
#pragma once

#include <cstddef>

// Runs one whole collection. With walkScriptHeap, managed objects are roots too and
// script components are followed into the script heap (the script runtime must run).
void UnloadUnusedAssetsImmediate(bool walkScriptHeap);
