/* The drawn-shape matcher in plain C (see PointCloudMatch.h). */
#include "PointCloudMatch.h"

#include <math.h>
#include <string.h>

static float Distance(const CloudPoint* a, const CloudPoint* b)
{
    const float dx = a->x - b->x, dy = a->y - b->y;
    return sqrtf(dx * dx + dy * dy);
}

/* Resamples the strokes to n evenly spaced points, scales them by the longer side of their box and
   moves their centroid to the origin. Needs count of at least 1 and n of at least 2. */
void CloudNormalize(const CloudPoint* in, int count, int n, CloudPoint* out, CloudPoint* work)
{
    float length = 0.0f;
    for (int i = 1; i < count; ++i)
        if (in[i - 1].stroke == in[i].stroke)
            length += Distance(&in[i - 1], &in[i]);
    /* n points have n - 1 gaps between them: a length of 62 with n = 32 gives an interval of 2.
       Jumps between strokes are not part of the length. */
    const float interval = length / (float)(n - 1);
    float walked = 0.0f;
    int size = 1, workCount = count;
    memcpy(work, in, sizeof(CloudPoint) * (size_t)count);
    out[0] = in[0];
    for (int i = 1; i < workCount; ++i)
    {
        const CloudPoint a = work[i - 1], b = work[i];
        if (a.stroke != b.stroke)
            continue;
        const float d = Distance(&a, &b);
        if (walked + d > interval)
        {
            /* With an interval of 2, 1.5 already walked and a segment of 2, t is 0.25. */
            const float t = (interval - walked) / d;
            CloudPoint q = {a.stroke, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            if (size < n)
                out[size] = q;
            ++size;
            /* The new point goes in before b, so the next pass measures from it to b and one long
               segment can yield several points. */
            memmove(work + i + 1, work + i, sizeof(CloudPoint) * (size_t)(workCount - i));
            work[i] = q;
            ++workCount;
            walked = 0.0f;
        }
        else
            walked += d;
    }
    /* Rounding, or a walk that just equals the interval, can leave the last point out, so the
       final input point fills the rest. */
    for (; size < n; ++size)
        out[size] = work[workCount - 1];
    float minX = out[0].x, minY = out[0].y, maxX = out[0].x, maxY = out[0].y;
    for (int i = 1; i < n; ++i)
    {
        minX = fminf(minX, out[i].x);
        minY = fminf(minY, out[i].y);
        maxX = fmaxf(maxX, out[i].x);
        maxY = fmaxf(maxY, out[i].y);
    }
    const float s = fmaxf(maxX - minX, maxY - minY);
    float cx = 0.0f, cy = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        out[i].x = (out[i].x - minX) / s;
        out[i].y = (out[i].y - minY) / s;
        cx += out[i].x;
        cy += out[i].y;
    }
    cx /= (float)n;
    cy /= (float)n;
    for (int i = 0; i < n; ++i)
    {
        out[i].x -= cx;
        out[i].y -= cy;
    }
}

/* The free points of b stay in order in a list of their own; a matched one
 * leaves it, so each search visits only the free ones (as the kit does).
 * Each pair is rooted here: under gcc -O2 that beats comparing squares. */
static float CloudDistance(const CloudPoint* a, const CloudPoint* b, int n, int start)
{
    /* The copy limits n to 256. */
    CloudPoint free[256];
    memcpy(free, b, sizeof(CloudPoint) * (size_t)n);
    int count = n;
    float sum = 0.0f;
    int i = start;
    for (int step = 0; step < n; ++step)
    {
        int best = -1;
        float nearest = INFINITY;
        for (int j = 0; j < count; ++j)
        {
            const float d = Distance(&a[i], &free[j]);
            if (d < nearest)
            {
                nearest = d;
                best = j;
            }
        }
        if (best >= 0)
        {
            --count;
            memmove(free + best, free + best + 1, sizeof(CloudPoint) * (size_t)(count - best));
            /* Earlier pairs weigh more: with n = 32 the first counts fully, the 17th half and the
               last 1/32. */
            sum += (1.0f - (float)step / (float)n) * nearest;
        }
        i = (i + 1) % n;
    }
    return sum;
}

float CloudGreedyMatch(const CloudPoint* a, const CloudPoint* b, int n)
{
    /* For n = 32 the step is 5, so the starts are 0, 5 and so on to 30. Each is tried in both
       directions, because greedy pairing depends on which cloud leads. */
    const int step = (int)floorf(powf((float)n, 0.5f));
    float best = INFINITY;
    for (int i = 0; i < n; i += step)
        best = fminf(best, fminf(CloudDistance(a, b, n, i), CloudDistance(b, a, n, i)));
    return best;
}
