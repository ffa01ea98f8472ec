// Leaves the vector registers in the state in which SSE code runs at full
// speed. Code built for wider vectors (the toolkit's fill routines, say) may
// return with the upper halves of the registers in use; until they are
// cleared, every scalar double operation of the SSE encoding pays for a merge
// with them on many processors. Cheap enough to run before every placement.
#pragma once

namespace layout {

void ClearUpperVectorState();

}  // namespace layout
