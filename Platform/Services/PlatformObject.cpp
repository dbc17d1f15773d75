// Reference counting of the platform objects handed to scripts.
#include "Platform/Services/PlatformObject.h"

void PlatformObject::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
