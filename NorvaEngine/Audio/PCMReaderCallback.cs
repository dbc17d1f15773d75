// Fills a script-made clip's samples: the array holds as many interleaved floats as the mixer asks for.
namespace NorvaEngine
{
    public delegate void PCMReaderCallback(float[] data);
}
