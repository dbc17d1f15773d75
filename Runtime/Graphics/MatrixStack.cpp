// Matrix stack with its full and empty reports.
#include "Runtime/Graphics/MatrixStack.h"

#include "Runtime/Core/Logging/LogAssert.h"

// Keeps the depth between 1 and 16, so GetMatrix has a valid slot to read.
MatrixStack::MatrixStack()
    : m_Depth(1)
{
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // Pop uncovers this slot again; the new top is not written here.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}
