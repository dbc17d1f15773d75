// Places its children one below the other, top to bottom.
namespace NorvaEngine.UI
{
    public class ColumnLayoutGroup : LinearLayoutGroupBase
    {
        public override void ComputeHorizontalInput()
        {
            base.ComputeHorizontalInput();
            ComputeTotalsOnAxis(0, true);
        }

        public override void ComputeVerticalInput() { ComputeTotalsOnAxis(1, true); }
        public override void ApplyHorizontal() { PlaceChildrenOnAxis(0, true); }
        public override void ApplyVertical() { PlaceChildrenOnAxis(1, true); }
    }
}
