// Detectors, the screen picker and the toolbox in small scenes.
#include "tests/scripts/plugins/gestures/GestureFixture.h"
