// Which pre-compiled sub-programs a parse keeps: each names the platforms it
// was compiled for, and a renderer that has a platform name keeps only those
// naming it.
#pragma once

namespace Tintscript
{
// The name a renderer kind looks for in platform texts ("gles " for 8, with
// the blank), or null for kinds that keep every sub-program.
const char* GetSubProgramPlatformName(int platformIndex);
// True when the sub-program is for another platform: a platform text is given
// (not null), the renderer kind has a name, and the text does not contain it.
bool IsSubProgramForOtherPlatform(int platformIndex, const char* platformText);
}
