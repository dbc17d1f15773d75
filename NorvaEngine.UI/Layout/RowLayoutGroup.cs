// Places its children side by side, left to right.
namespace NorvaEngine.UI
{
    public class RowLayoutGroup : LinearLayoutGroupBase
    {
        public override void ComputeHorizontalInput()
        {
            base.ComputeHorizontalInput();
            ComputeTotalsOnAxis(0, false);
        }

        public override void ComputeVerticalInput() { ComputeTotalsOnAxis(1, false); }
        public override void ApplyHorizontal() { PlaceChildrenOnAxis(0, false); }
        public override void ApplyVertical() { PlaceChildrenOnAxis(1, false); }
    }
}
