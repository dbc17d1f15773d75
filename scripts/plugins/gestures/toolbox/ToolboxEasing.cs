// The toolbox's eased motion: each frame a linear step towards the goal by
// frame time x speed (clamped to 0..1); a speed of 0 or less jumps to the goal.
using NorvaEngine;

public static class ToolboxEasing
{
    public static float Toward(float current, float goal, float speed)
    {
        return speed > 0f ? Mathf.Lerp(current, goal, Time.deltaTime * speed) : goal;
    }

    public static float AngleToward(float current, float goal, float speed)
    {
        return speed > 0f ? Mathf.LerpAngle(current, goal, Time.deltaTime * speed) : goal;
    }

    public static Vector3 Toward(Vector3 current, Vector3 goal, float speed)
    {
        return speed > 0f ? Vector3.Lerp(current, goal, Time.deltaTime * speed) : goal;
    }
}
