// Resets of the evaluation records.
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"

namespace kinemo
{
void ResetMotionOutput(MotionOutput& motion)
{
    for (xform* x : {&motion.m_DX, &motion.m_MotionX, &motion.m_MotionStartX, &motion.m_MotionStopX, &motion.m_PrevRootX,
                     &motion.m_PrevLeftFootX, &motion.m_PrevRightFootX, &motion.m_TargetX})
        *x = xform();
    motion.m_GravityWeight = 0.0f;
}
}
