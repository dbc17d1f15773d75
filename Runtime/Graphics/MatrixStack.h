// A fixed-depth stack of 4x4 matrices (the script calls that save and restore the
// device transforms keep one each for world, view and projection).
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum
    {
        kStackDepth = 16
    };

    MatrixStack();
    // Saves the matrix below a new top; reports "Matrix stack full depth reached" when full.
    void Push(const Matrix4x4f& matrix);
    // Reports "Matrix stack empty" when only the first slot is left.
    void Pop();
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int m_Depth;
};
