// The terrain level's script: it makes the two tiles neighbours, puts the ball
// 2 m above the ground under it, and once the ball has had time to settle logs
// where it rests beside the height of the terrain under it, as float bits.
using System;
using NorvaEngine;

public class TerrainLevelDirector : MonoBehaviour
{
    const int ReportFrame = 240;
    Rigidbody ball;
    Terrain west, east;

    static string Bits(float value) { return BitConverter.ToInt32(BitConverter.GetBytes(value), 0).ToString("x8"); }

    void Start()
    {
        west = GameObject.Find("West").GetComponent<Terrain>();
        east = GameObject.Find("East").GetComponent<Terrain>();
        west.SetNeighbors(null, null, east, null);
        east.SetNeighbors(west, null, null, null);
        ball = GameObject.Find("Ball").GetComponent<Rigidbody>();
        Vector3 start = ball.position;
        start.y = west.SampleHeight(start) + 2f;
        ball.position = start;
    }

    void Update()
    {
        if (Time.frameCount != ReportFrame)
            return;
        Vector3 p = ball.position;
        Terrain under = p.x < east.transform.position.x ? west : east;
        float ground = under.SampleHeight(p);
        Debug.Log("TerrainLevel: ball " + Bits(p.x) + " " + Bits(p.y) + " " + Bits(p.z) + " ground " + Bits(ground) + " terrains "
                  + Terrain.activeTerrains.Length);
    }
}
