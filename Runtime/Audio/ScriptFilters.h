// The script components' side of script-defined filters: each script component
// whose class has "OnAudioFilterRead" gets one AudioCustomFilter on demand, kept
// here by component and deleted when the component goes. The audio update
// follows each component's enabled state into its unit's bypass.
#pragma once

#include "Platform/AudioKit/AudioKit.h"

class AudioCustomFilter;
class GameObject;
class MonoBehaviour;

// Null when the class has no filter method or the game object is inactive and
// no filter exists yet.
AudioKit::DSP* GetOrCreateScriptFilterDSP(MonoBehaviour& behaviour);
// The unit of an existing filter, or null.
AudioKit::DSP* GetScriptFilterDSP(MonoBehaviour& behaviour);
void ReleaseScriptFilterDSP(MonoBehaviour& behaviour);
// The filter on that game object whose unit this is, or null.
AudioCustomFilter* FindScriptFilterForDSP(GameObject* gameObject, AudioKit::DSP* dsp);
AudioCustomFilter* GetScriptFilter(MonoBehaviour& behaviour);
// Each frame and after a restart: a unit is bypassed while its component is off.
void RefreshScriptFilters();
// Module end: every filter deleted.
void DestroyAllScriptFilters();
