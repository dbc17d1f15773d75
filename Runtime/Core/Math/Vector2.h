// Vector2f: two packed floats (2-D points, pointer positions, deltas, hot spots).
#pragma once

// Holds two floats that start at zero, compares them exactly and passes them by name to a transfer
// object.
struct Vector2f
{
    float x, y;

    Vector2f()
        : x(0.0f)
        , y(0.0f)
    {
    }
    Vector2f(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }

    // No tolerance is applied; a NaN component makes a vector unequal even to itself.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
