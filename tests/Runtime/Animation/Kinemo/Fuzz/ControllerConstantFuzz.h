// Any bytes as a controller constant block: the one check, and ten steps of
// every controller it accepts, with parameters, goto requests and time steps
// that change from step to step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

void FuzzControllerConstantOneInput(const uint8_t* data, size_t size);
// Blocks of controllers the builders made: the seeds of the fuzz runs.
std::vector<std::vector<uint8_t>> ControllerConstantFuzzSeeds();
