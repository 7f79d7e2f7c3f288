// The table of section handlers.
#include "lessons.h"

#include "lessons/basic/basic_section.h"
#include "lessons/dos/dos_section.h"
#include "lessons/keyboard/keyboard_lesson.h"
#include "lessons/keyboard/keys_lesson_section.h"
#include "lessons/page_only/page_sections.h"
#include "lessons/printer/printer_lesson.h"

namespace zeb {

void installSectionHandlers(Course& c, Lessons& lessons)
{
    c.sectionHandlers[1] = [](Course& course) { introductionSection(course); };
    c.sectionHandlers[2] = [&lessons](Course& course) { courseKeysSection(course, lessons.pageSections); };
    c.sectionHandlers[3] = [&lessons](Course& course) { specialKeysSection(course, lessons.specialKeys); };
    c.sectionHandlers[4] = [&lessons](Course& course) { printerLessonSection(course, lessons.printer); };
    c.sectionHandlers[5] = [&lessons](Course& course) { keyboardLesson(course, lessons.keyboard); };
    c.sectionHandlers[6] = [&lessons](Course& course) { dosSection(course, lessons.dos); };
    c.sectionHandlers[7] = [&lessons](Course& course) { basicPracticeSection(course, lessons.basic); };
    c.sectionHandlers[8] = [](Course& course) { closingPage(course); };
}

} // namespace zeb
