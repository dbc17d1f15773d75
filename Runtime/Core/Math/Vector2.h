// Vector2f: two packed floats (2-D points and sizes crossing to scripts).
#pragma once

struct Vector2f
{
    float x, y;

    Vector2f() : x(0.0f), y(0.0f) {}
    Vector2f(float inX, float inY) : x(inX), y(inY) {}
};
