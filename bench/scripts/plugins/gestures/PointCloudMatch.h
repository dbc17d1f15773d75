/* The drawn-shape matcher in plain C, the anchor of the gesture kit's
 * point-cloud benchmark: the same resampling, scaling, centring and weighted
 * greedy matching in single precision. */
#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct
    {
        int stroke;
        float x, y;
    } CloudPoint;

    /* Fills out (n points) from the count points of in; work holds at least
     * count + n points. */
    void CloudNormalize(const CloudPoint* in, int count, int n, CloudPoint* out, CloudPoint* work);
    float CloudGreedyMatch(const CloudPoint* a, const CloudPoint* b, int n);

#ifdef __cplusplus
}
#endif
