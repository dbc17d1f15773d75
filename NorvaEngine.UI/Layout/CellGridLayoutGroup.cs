// Puts its children in a grid of equal cells, filled row by row or column by
// column from one corner.
using System;

namespace NorvaEngine.UI
{
    public class CellGridLayoutGroup : LayoutGroupBase
    {
        [SerializeField] protected GridStartCorner m_FirstCorner = GridStartCorner.TopLeft;
        [SerializeField] protected GridFillAxis m_FillAxis = GridFillAxis.RowsFirst;
        [SerializeField] protected Vector2 m_CellSize = new Vector2(100f, 100f);
        [SerializeField] protected Vector2 m_Spacing = Vector2.zero;
        [SerializeField] protected GridCountRule m_CountRule = GridCountRule.Free;
        [SerializeField] protected int m_FixedCount = 2;

        public GridStartCorner firstCorner { get { return m_FirstCorner; } set { AssignAndDirty(ref m_FirstCorner, value); } }
        public GridFillAxis fillAxis { get { return m_FillAxis; } set { AssignAndDirty(ref m_FillAxis, value); } }
        public Vector2 cellSize { get { return m_CellSize; } set { AssignAndDirty(ref m_CellSize, value); } }
        public Vector2 spacing { get { return m_Spacing; } set { AssignAndDirty(ref m_Spacing, value); } }
        public GridCountRule countRule { get { return m_CountRule; } set { AssignAndDirty(ref m_CountRule, value); } }
        public int fixedCount { get { return m_FixedCount; } set { AssignAndDirty(ref m_FixedCount, value); } }

        // ceil(n / count - 0.001): the cells of the other axis when one axis has count cells.
        static int OtherCount(int n, int count)
        {
            return Mathf.CeilToInt(n / (float)count - 0.001f);
        }

        // How many cells fit in a free axis; a cell with spacing of no length
        // would divide by zero or less, so such a grid keeps to one cell there.
        static int FreeCount(float available, float padding, float cell, float spacing)
        {
            float step = cell + spacing;
            if (!(step > 0f))
                return 1;
            return Math.Max(1, Mathf.FloorToInt((available - padding + spacing + 0.001f) / step));
        }

        public override void ComputeHorizontalInput()
        {
            base.ComputeHorizontalInput();
            int n = layoutChildren.Count;
            int minColumns, preferredColumns;
            if (m_CountRule == GridCountRule.FixedColumns)
                minColumns = preferredColumns = m_FixedCount;
            else if (m_CountRule == GridCountRule.FixedRows)
                minColumns = preferredColumns = OtherCount(n, m_FixedCount);
            else
            {
                minColumns = 1;
                preferredColumns = Mathf.CeilToInt(Mathf.Sqrt(n));
            }
            float step = m_CellSize.x + m_Spacing.x;
            StoreTotals(padding.horizontal + step * minColumns - m_Spacing.x,
                padding.horizontal + step * preferredColumns - m_Spacing.x, -1f, 0);
        }

        public override void ComputeVerticalInput()
        {
            int n = layoutChildren.Count;
            int rows;
            if (m_CountRule == GridCountRule.FixedColumns)
                rows = OtherCount(n, m_FixedCount);
            else if (m_CountRule == GridCountRule.FixedRows)
                rows = m_FixedCount;
            else
            {
                int cellCountX = FreeCount(ownRect.rect.width, padding.horizontal, m_CellSize.x, m_Spacing.x);
                rows = Mathf.CeilToInt(n / (float)cellCountX);
            }
            float minSpace = padding.vertical + (m_CellSize.y + m_Spacing.y) * rows - m_Spacing.y;
            StoreTotals(minSpace, minSpace, -1f, 1);
        }

        public override void ApplyHorizontal()
        {
            for (int i = 0; i < layoutChildren.Count; i++)
            {
                RectTransform child = layoutChildren[i];
                child.anchorMin = Vector2.up;
                child.anchorMax = Vector2.up;
                child.sizeDelta = m_CellSize;
            }
        }

        public override void ApplyVertical()
        {
            int n = layoutChildren.Count;
            Rect rect = ownRect.rect;
            int cellCountX, cellCountY;
            if (m_CountRule == GridCountRule.FixedColumns)
            {
                cellCountX = m_FixedCount;
                cellCountY = OtherCount(n, cellCountX);
            }
            else if (m_CountRule == GridCountRule.FixedRows)
            {
                cellCountY = m_FixedCount;
                cellCountX = OtherCount(n, cellCountY);
            }
            else
            {
                cellCountX = FreeCount(rect.width, padding.horizontal, m_CellSize.x, m_Spacing.x);
                cellCountY = FreeCount(rect.height, padding.vertical, m_CellSize.y, m_Spacing.y);
            }
            int cornerX = (int)m_FirstCorner % 2;
            int cornerY = (int)m_FirstCorner / 2;
            int cellsPerMainAxis, actualX, actualY;
            if (m_FillAxis == GridFillAxis.RowsFirst)
            {
                cellsPerMainAxis = cellCountX;
                actualX = Mathf.Clamp(cellCountX, 1, n);
                actualY = Mathf.Clamp(cellCountY, 1, Mathf.CeilToInt(n / (float)cellsPerMainAxis));
            }
            else
            {
                cellsPerMainAxis = cellCountY;
                actualY = Mathf.Clamp(cellCountY, 1, n);
                actualX = Mathf.Clamp(cellCountX, 1, Mathf.CeilToInt(n / (float)cellsPerMainAxis));
            }
            // A fixed count of 0 or less leaves no cell to count by.
            if (cellsPerMainAxis <= 0)
                return;
            Vector2 requiredSpace = new Vector2(actualX * m_CellSize.x + (actualX - 1) * m_Spacing.x,
                actualY * m_CellSize.y + (actualY - 1) * m_Spacing.y);
            Vector2 startOffset = new Vector2(AlignedStart(0, requiredSpace.x), AlignedStart(1, requiredSpace.y));
            for (int i = 0; i < n; i++)
            {
                int posX, posY;
                if (m_FillAxis == GridFillAxis.RowsFirst)
                {
                    posX = i % cellsPerMainAxis;
                    posY = i / cellsPerMainAxis;
                }
                else
                {
                    posX = i / cellsPerMainAxis;
                    posY = i % cellsPerMainAxis;
                }
                if (cornerX == 1)
                    posX = actualX - 1 - posX;
                if (cornerY == 1)
                    posY = actualY - 1 - posY;
                PlaceChild(layoutChildren[i], 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * posX, m_CellSize.x);
                PlaceChild(layoutChildren[i], 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * posY, m_CellSize.y);
            }
        }
    }
}
