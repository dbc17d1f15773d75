/*
 * Defines the two global change counters, both of which start at zero.
 */
#include "Runtime/Objects/ChangeEpochs.h"

ChangeEpoch gUpdatePassEpoch;
ChangeEpoch gComponentListEpoch;
