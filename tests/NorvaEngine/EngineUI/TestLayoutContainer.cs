// A layout container that logs "name:h" and "name:v" when the layout drives it.
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public class TestLayoutContainer : MonoBehaviour, ILayoutContainer
    {
        public void ApplyHorizontal() { EventLog.Lines.Add(gameObject.name + ":h"); }
        public void ApplyVertical() { EventLog.Lines.Add(gameObject.name + ":v"); }
    }
}
