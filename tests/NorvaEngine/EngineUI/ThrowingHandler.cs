// A pointer-down handler that logs, then throws.
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public class ThrowingHandler : MonoBehaviour, IPointerDownHandler
    {
        public void OnPointerDown(PointerEventData e) { EventLog.Lines.Add(gameObject.name + ":throws"); throw new InvalidOperationException("handler failure"); }
    }
}
