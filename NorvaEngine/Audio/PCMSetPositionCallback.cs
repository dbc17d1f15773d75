// Tells a script-made clip the frame its next samples start at.
namespace NorvaEngine
{
    public delegate void PCMSetPositionCallback(int position);
}
