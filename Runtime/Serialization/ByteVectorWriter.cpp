// Length-prefixed strings into a growable byte vector.
#include "Runtime/Serialization/ByteVectorWriter.h"

#include <cstring>

// Writes a string at the current offset of a caller-owned vector, overwriting bytes already there,
// then moves the offset past it; the vector must outlive the writer.
void ByteVectorWriter::WriteString(const std::string& text)
{
    size_t needed = m_Offset + 4 + text.size();
    if (m_Bytes->size() < needed)
        m_Bytes->resize(needed, 0);
    int32_t length = static_cast<int32_t>(text.size());
    std::memcpy(m_Bytes->data() + m_Offset, &length, 4);
    if (!text.empty())
        std::memcpy(m_Bytes->data() + m_Offset + 4, text.data(), text.size());
    m_Offset = needed;
}
