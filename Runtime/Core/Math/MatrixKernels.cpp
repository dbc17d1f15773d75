// Matrix kernels on four-float columns. Products accumulate column k = 0..3 as
// one multiply and three separate multiply-adds, so results match the scalar
// formula bit for bit.
#include "Runtime/Core/Math/MatrixKernels.h"

#include <cstring>
#include "Runtime/Core/Math/internal/Float4.h"

using namespace math_simd;

void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    std::memmove(destination.m_Data, source.m_Data, sizeof(source.m_Data));
}

void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[c + 4 * r] = source.m_Data[r + 4 * c];
    std::memcpy(destination.m_Data, result, sizeof(result));
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    const Columns ca = LoadColumns(a.m_Data);
    const Columns cb = LoadColumns(b.m_Data);
    StoreColumns(out.m_Data, Product(ca, cb));
}

namespace
{
// out[i] = finish(a[i] * b[i]); the next pair is loaded while the current product is formed.
template<class Finish>
void MultiplyPairs(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count, Finish finish)
{
    if (count <= 0)
        return;
    Columns ca = LoadColumns(a[0].m_Data);
    Columns cb = LoadColumns(b[0].m_Data);
    for (int i = 0; i < count; ++i)
    {
        const Columns currentA = ca;
        const Columns currentB = cb;
        if (i + 1 < count)
        {
            ca = LoadColumns(a[i + 1].m_Data);
            cb = LoadColumns(b[i + 1].m_Data);
        }
        StoreColumns(out[i].m_Data, finish(Product(currentA, currentB)));
    }
}
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    MultiplyPairs(a, b, out, count, [](const Columns& product) { return product; });
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    const Columns cbase = LoadColumns(base.m_Data);
    MultiplyPairs(a, b, out, count, [&cbase](const Columns& product) { return Product(cbase, product); });
}
