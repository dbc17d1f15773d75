// Interface orientation helpers: the engine's orientation of an interface
// orientation, the rotation transforms between orientations, and turning a
// view to an orientation.
#pragma once

#include "Classes/UI/View.h"

class ViewController;

// 1-4 kept, anything else 1; maskBit (optional) gets 1, 2, 4 or 8.
int ConvertToEngineOrientation(int orientation, int* maskBit = nullptr);
int ConvertToEngineOrientationNoMask(int orientation);
// Rotation by pi for 2, pi/2 for 3, -pi/2 for 4, identity otherwise.
ViewTransform TransformForOrientation(int orientation);
// Undoes from's rotation, then applies to's.
ViewTransform TransformBetweenOrientations(int from, int to);
// Gives view the transform of orientation (relative to the controller's
// orientation on 8.0 and later) and bounds that cover the same area turned.
void OrientView(const ViewController* controller, View* view, int orientation);
