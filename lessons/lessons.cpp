// The table of section handlers.
#include "lessons.h"

#include "lessons/dos/dos_section.h"

namespace zeb {

void installSectionHandlers(Course& c, Lessons& lessons)
{
    c.sectionHandlers[6] = [&lessons](Course& course) { dosSection(course, lessons.dos); };
}

} // namespace zeb
