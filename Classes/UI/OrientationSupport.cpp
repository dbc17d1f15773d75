// Interface orientation helpers.
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <numbers>
#include "Classes/NorvaAppController.h"
#include "Classes/UI/ViewController.h"

int ConvertToEngineOrientation(int orientation, int* maskBit)
{
    const int engine = orientation >= 1 && orientation <= 4 ? orientation : 1;
    // Bit 0 stands for orientation 1, so 3 gives 1 << 2 = 4. An input such as 0 or 7 counts as 1
    // and gives mask 1.
    if (maskBit)
        *maskBit = 1 << (engine - 1);
    return engine;
}

int ConvertToEngineOrientationNoMask(int orientation) { return ConvertToEngineOrientation(orientation); }

ViewTransform TransformForOrientation(int orientation)
{
    const float pi = std::numbers::pi_v<float>;
    switch (orientation)
    {
    case 2:
        return MakeRotationTransform(pi);
    case 3:
        return MakeRotationTransform(pi / 2.0f);
    case 4:
        return MakeRotationTransform(-pi / 2.0f);
    default:
        return ViewTransform();
    }
}

ViewTransform TransformBetweenOrientations(int from, int to)
{
    // From 3 to 4 this is -pi/2 followed by another -pi/2, a half turn.
    return ConcatTransform(InvertTransform(TransformForOrientation(from)), TransformForOrientation(to));
}

void OrientView(const ViewController* controller, View* view, int orientation)
{
    const int from = ConvertToEngineOrientation(controller ? controller->interfaceOrientation() : 1);
    const ViewTransform transform =
        g_iOS80OrLater ? TransformBetweenOrientations(from, orientation) : TransformForOrientation(orientation);
    // The turn still to be made from the view's present transform, so it must be taken before
    // setTransform replaces that.
    const ViewTransform m = ConcatTransform(InvertTransform(view->transform()), transform);
    const float w = view->width(), h = view->height();
    view->setTransform(transform);
    // A quarter turn has a and d near 0 and b and c at 1 and -1, so 320 by 480 becomes 480 by 320;
    // fabs drops the sign.
    view->setBounds(std::fabs(w * m.a + h * m.c), std::fabs(w * m.b + h * m.d));
}
