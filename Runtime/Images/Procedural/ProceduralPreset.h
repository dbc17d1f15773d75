// Presets of procedural materials: every input's value as a small XML text,
// and that text applied back as input changes and a rebuild.
#pragma once

#include <string>
#include <vector>

class ProceduralMaterial;

std::string GetPreset(const ProceduralMaterial& material);
// False, changing nothing, without the format version on the first line;
// lines that name no known input or do not fit it are skipped.
bool SetPreset(ProceduralMaterial& material, const std::string& text);
// The comma-separated items of the attribute `name` of one line; their count.
int ParsePresetAttribute(std::vector<std::string>& items, const std::string& name, const std::string& line);
