// The sections of the course and the state each keeps while it runs. installSectionHandlers
// puts the handler of every section, 1 to 8, into the course's table.
#pragma once

#include "engine/course.h"
#include "lessons/basic/basic_state.h"
#include "lessons/dos/dos_state.h"
#include "lessons/keyboard/keyboard_state.h"
#include "lessons/keyboard/keys_lesson_state.h"
#include "lessons/page_only/page_sections.h"
#include "lessons/printer/printer_lesson.h"

namespace zeb {

struct Lessons {
    PageSectionsState pageSections; // sections 1, 2 and 8; each section adds its own record here
    SpecialKeysState specialKeys; // section 3
    PrinterLessonState printer; // section 4
    KeyboardLessonState keyboard; // section 5
    DosState dos; // section 6
    BasicState basic; // section 7
};

void installSectionHandlers(Course& c, Lessons& lessons);

} // namespace zeb
