// Any text as a data-folder description, read and filled through the real classes.
#include "tests/tools/DataWriter/Fuzz/DescriptionFuzz.h"

#include <string>
#include "tests/Support/QuietDataWriterEngine.h"
#include "tools/DataWriter/DataWriter.h"

void FuzzDescriptionInitialize() { StartQuietDataWriterEngine(); }

bool FuzzDescriptionOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    return CheckDataDescription(std::string(reinterpret_cast<const char*>(data), size), error);
}
