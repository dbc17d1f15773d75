// The three mouse buttons' records and their press state of the frame.
using System.Collections.Generic;

namespace NorvaEngine.EventSystems
{
    public class MouseButtonSet
    {
        readonly List<PointerButtonSlot> m_Slots = new List<PointerButtonSlot>();

        public PointerButtonSlot SlotOf(PointerButton button)
        {
            for (int i = 0; i < m_Slots.Count; i++)
                if (m_Slots[i].button == button)
                    return m_Slots[i];
            PointerButtonSlot slot = new PointerButtonSlot();
            slot.button = button;
            slot.eventData = new MouseButtonRecord();
            m_Slots.Add(slot);
            return slot;
        }

        public void StoreSlot(PointerButton button, FramePress state, PointerEventData data)
        {
            PointerButtonSlot slot = SlotOf(button);
            slot.eventData.buttonState = state;
            slot.eventData.buttonData = data;
        }

        public bool AnyWentDown()
        {
            for (int i = 0; i < m_Slots.Count; i++)
                if (m_Slots[i].eventData.WentDownThisFrame())
                    return true;
            return false;
        }

        public bool AnyWentUp()
        {
            for (int i = 0; i < m_Slots.Count; i++)
                if (m_Slots[i].eventData.WentUpThisFrame())
                    return true;
            return false;
        }
    }
}
