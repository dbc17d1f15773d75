// The platform input record shared by the shell, the services and the bindings.
#include "Runtime/Input/InputSensors.h"

namespace
{
InputSensors* s_Sensors = nullptr;
}

InputSensors& GetInputSensors()
{
    if (s_Sensors == nullptr)
        s_Sensors = new InputSensors();
    return *s_Sensors;
}

void ResetInputSensors()
{
    delete s_Sensors;
    s_Sensors = new InputSensors();
}
