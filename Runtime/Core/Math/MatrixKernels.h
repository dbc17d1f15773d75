// Bulk 4x4 matrix kernels: copy, transpose and products of single matrices and
// of matrix arrays (graphics uploads, bone matrices, hierarchy updates).
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination);
void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination);
// out = a * b; a and b are read whole before out is written, so out may alias either.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// out[i] = a[i] * b[i].
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base * (a[i] * b[i]) (base * bone pose * bind pose).
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
