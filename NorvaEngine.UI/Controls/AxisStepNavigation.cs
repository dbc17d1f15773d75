// Directional navigation for the controls that hold a value along one axis
// (the scrollbar and the slider): under automatic navigation a move along the
// control's own axis steps its value instead of leaving the control, and
// turning the control's direction can take its rect layout along.
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    internal static class AxisStepNavigation
    {
        // Whether the neighbour lookup along moveAxis is closed, so that a move
        // that way is left to step the value.
        public static bool HoldsMovesAlong(SelectableControl control, ControlAxis axis, ControlAxis moveAxis)
        {
            return control.navigation.mode == SelectableControl.kNavigationAutomatic && axis == moveAxis;
        }

        // +1 or -1 to step the value up or down for this move; 0 hands the move
        // on to plain navigation. Right and up raise the value unless reversed.
        public static int StepFor(SelectableControl control, NavigationDirection direction, ControlAxis axis, bool reversed)
        {
            switch (direction)
            {
                case NavigationDirection.Left:
                    if (axis == ControlAxis.Horizontal && control.NeighbourLeft() == null)
                        return reversed ? 1 : -1;
                    break;
                case NavigationDirection.Right:
                    if (axis == ControlAxis.Horizontal && control.NeighbourRight() == null)
                        return reversed ? -1 : 1;
                    break;
                case NavigationDirection.Up:
                    if (axis == ControlAxis.Vertical && control.NeighbourUp() == null)
                        return reversed ? -1 : 1;
                    break;
                case NavigationDirection.Down:
                    if (axis == ControlAxis.Vertical && control.NeighbourDown() == null)
                        return reversed ? 1 : -1;
                    break;
            }
            return 0;
        }

        // After a change of direction: a change of axis swaps the layout's axes,
        // a change of sense mirrors it on the new axis, children included.
        public static void FlipLayouts(RectTransform rect, ControlAxis oldAxis, bool oldReversed, ControlAxis axis, bool reversed)
        {
            if (axis != oldAxis)
                RectTransformUtility.FlipLayoutAxes(rect, true, true);
            if (reversed != oldReversed)
                RectTransformUtility.FlipLayoutOnAxis(rect, (int)axis, true, true);
        }
    }
}
