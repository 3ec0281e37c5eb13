#pragma once

namespace kalvoro {

// The machine's locale for everything but numbers: the C library keeps reading and
// writing numbers with "." as the program's own texts do, whatever the machine says, and
// so does Qt's default locale, which every spin box, validator and number prompt takes
// when it is made. Call once at start-up, after the application object (which applies
// the machine's locale itself); the test mains call it the same way.
void apply_program_locale();

}  // namespace kalvoro
