// A script whose Start throws: the run must count it as an error line.
using System;
using NorvaEngine;

public class ThrowingStart : MonoBehaviour
{
    void Start()
    {
        throw new InvalidOperationException("ThrowingStart: the scene refuses to start");
    }
}
