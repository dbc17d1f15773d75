// The event relay: events sent through the dispatch run the entries that
// name their kind, in list order.
using System.Collections.Generic;
using NUnit.Framework;
using NorvaEngine.EventSystems;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RelayTests
    {
        readonly Made made = new Made();
        readonly List<string> log = new List<string>();

        [TearDown]
        public void End() { made.DestroyAll(); }

        EventRelayEntry Entry(EventKind kind, string name)
        {
            EventRelayEntry entry = new EventRelayEntry();
            entry.kind = kind;
            entry.callback.AddListener(data => log.Add(name + (data != null ? "" : " without a record")));
            return entry;
        }

        EventRelay Relay(params EventRelayEntry[] entries)
        {
            log.Clear();
            EventRelay relay = made.Keep(new GameObject("Relay")).AddComponent<EventRelay>();
            if (entries != null)
                relay.entries = new List<EventRelayEntry>(entries);
            return relay;
        }

        static PointerEventData Pointer() { return new PointerEventData(null); }

        [Test]
        public void ANullListIgnoresEveryEventAndANewEntryListensToClicks()
        {
            EventRelay relay = Relay(null);
            Assert.IsNull(relay.entries);
            EventDispatch.Execute(relay.gameObject, Pointer(), EventDispatch.pointerClickHandler);
            EventDispatch.Execute(relay.gameObject, new BaseEventData(null), EventDispatch.submitHandler);
            Assert.AreEqual(EventKind.PointerClick, new EventRelayEntry().kind);
        }

        [Test]
        public void EntriesOfTheKindRunInOrder()
        {
            EventRelay relay = Relay(Entry(EventKind.PointerClick, "first"), Entry(EventKind.Submit, "submit"),
                                     Entry(EventKind.PointerClick, "second"));
            EventDispatch.Execute(relay.gameObject, Pointer(), EventDispatch.pointerClickHandler);
            Assert.AreEqual(new[] { "first", "second" }, log);
        }

        [Test]
        public void DropAndScrollStayApart()
        {
            EventRelay relay = Relay(Entry(EventKind.Drop, "drop"), Entry(EventKind.Scroll, "scroll"));
            EventDispatch.Execute(relay.gameObject, Pointer(), EventDispatch.scrollHandler);
            Assert.AreEqual(new[] { "scroll" }, log);
            log.Clear();
            EventDispatch.Execute(relay.gameObject, Pointer(), EventDispatch.dropHandler);
            Assert.AreEqual(new[] { "drop" }, log);
        }

        [Test]
        public void EveryKindReachesItsOwnEntry()
        {
            var sends = new Dictionary<EventKind, System.Action<GameObject>> {
                { EventKind.PointerEnter, go => EventDispatch.Execute(go, Pointer(), EventDispatch.pointerEnterHandler) },
                { EventKind.PointerExit, go => EventDispatch.Execute(go, Pointer(), EventDispatch.pointerExitHandler) },
                { EventKind.PointerDown, go => EventDispatch.Execute(go, Pointer(), EventDispatch.pointerDownHandler) },
                { EventKind.PointerUp, go => EventDispatch.Execute(go, Pointer(), EventDispatch.pointerUpHandler) },
                { EventKind.PointerClick, go => EventDispatch.Execute(go, Pointer(), EventDispatch.pointerClickHandler) },
                { EventKind.Drag, go => EventDispatch.Execute(go, Pointer(), EventDispatch.dragHandler) },
                { EventKind.Drop, go => EventDispatch.Execute(go, Pointer(), EventDispatch.dropHandler) },
                { EventKind.Scroll, go => EventDispatch.Execute(go, Pointer(), EventDispatch.scrollHandler) },
                { EventKind.UpdateSelected, go => EventDispatch.Execute(go, new BaseEventData(null), EventDispatch.updateSelectedHandler) },
                { EventKind.Select, go => EventDispatch.Execute(go, new BaseEventData(null), EventDispatch.selectHandler) },
                { EventKind.Deselect, go => EventDispatch.Execute(go, new BaseEventData(null), EventDispatch.deselectHandler) },
                { EventKind.Move, go => EventDispatch.Execute(go, new MoveEventData(null), EventDispatch.moveHandler) },
                { EventKind.InitializePotentialDrag, go => EventDispatch.Execute(go, Pointer(), EventDispatch.initializePotentialDragHandler) },
                { EventKind.BeginDrag, go => EventDispatch.Execute(go, Pointer(), EventDispatch.beginDragHandler) },
                { EventKind.EndDrag, go => EventDispatch.Execute(go, Pointer(), EventDispatch.endDragHandler) },
                { EventKind.Submit, go => EventDispatch.Execute(go, new BaseEventData(null), EventDispatch.submitHandler) },
                { EventKind.Cancel, go => EventDispatch.Execute(go, new BaseEventData(null), EventDispatch.cancelHandler) },
            };
            List<EventRelayEntry> entries = new List<EventRelayEntry>();
            for (int kind = 0; kind <= 16; kind++)
                entries.Add(Entry((EventKind)kind, ((EventKind)kind).ToString()));
            EventRelay relay = Relay(entries.ToArray());
            foreach (KeyValuePair<EventKind, System.Action<GameObject>> send in sends)
            {
                log.Clear();
                send.Value(relay.gameObject);
                Assert.AreEqual(new[] { send.Key.ToString() }, log);
            }
        }

        [Test]
        public void AListenerThatEmptiesTheListEndsTheWalk()
        {
            EventRelay relay = Relay(Entry(EventKind.PointerClick, "first"), Entry(EventKind.PointerClick, "second"));
            relay.entries[0].callback.AddListener(data => relay.entries.Clear());
            EventDispatch.Execute(relay.gameObject, Pointer(), EventDispatch.pointerClickHandler);
            Assert.AreEqual(new[] { "first" }, log);
        }
    }
}
