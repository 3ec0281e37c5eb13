#pragma once
// What the architecture forms do to the values collected from their bound fields before
// a payload is written: texts stored trimmed, and a combo's datum stored as text.
#include <initializer_list>

#include "core/engine/payload_keys.h"

namespace kalvoro::ui {

// Each value becomes its text trimmed (blanks as QString counts them).
void trim_text_values(std::initializer_list<engine::KeyValue*> values);
// Each value that is no text becomes its text; a list without a datum gives "".
void keep_text_values(std::initializer_list<engine::KeyValue*> values);

}  // namespace kalvoro::ui
