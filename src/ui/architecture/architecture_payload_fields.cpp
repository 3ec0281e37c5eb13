/*
 * Rewrites the values behind the given pointers in place; neither function tests for null, so each
 * pointer must be valid.
 */
#include "ui/architecture/architecture_payload_fields.h"

#include "core/common/convert.h"
#include "core/common/text.h"

namespace kalvoro::ui {

void trim_text_values(std::initializer_list<engine::KeyValue*> values) {
  for (engine::KeyValue* value : values) value->set(to_utf8(to_qstring(to_text(value->stored())).trimmed()));
}

void keep_text_values(std::initializer_list<engine::KeyValue*> values) {
  for (engine::KeyValue* value : values) {
    // Text is left untouched, outer blanks included.
    if (!value->stored().is_string()) value->set(to_text(value->stored()));
  }
}

}  // namespace kalvoro::ui
