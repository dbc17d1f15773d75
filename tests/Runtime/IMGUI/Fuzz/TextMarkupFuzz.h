// Fuzz entry for rich-text markup: any bytes as a text laid out with markup on.
#pragma once

#include <cstddef>
#include <cstdint>

void FuzzTextMarkupInitialize();
void FuzzTextMarkupOneInput(const uint8_t* data, size_t size);
