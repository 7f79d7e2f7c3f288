// The table of section handlers.
#include "lessons.h"

namespace zeb {

void installSectionHandlers(Course& c, Lessons& lessons)
{
    (void)c;
    (void)lessons;
}

} // namespace zeb
