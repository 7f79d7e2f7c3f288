// FORMAT: empties the simulated diskette in drive B with the dialogue DOS uses, and sweeps the
// formatting marks across its picture. Drive A, the course's own diskette, is never formatted.
#pragma once

#include "dos_state.h"
#include "engine/course.h"

namespace zeb {

void formatCommand(Course& c, DosState& dos);
void formatDriveB(Course& c, DosState& dos);
// Unit n stamped over a block of 9 rows and 23 columns from its place, column by column.
void paintFormatUnit(Course& c, int unit);

} // namespace zeb
