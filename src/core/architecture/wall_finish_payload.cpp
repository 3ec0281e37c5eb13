/*
 * Writes a wall finish payload in the key order of the host-linked form, which it hands to
 * write_payload_in_order ahead of the table order.
 */
#include "core/architecture/wall_finish_payload.h"

namespace kalvoro::architecture {

std::array<const KeyValue*, WallFinishPayload::HOST_LINKED_KEY_COUNT>
WallFinishPayload::host_linked_key_values() const {
  // The order of this list is what counts: type stands before apply_side here but after
  // manual_area in the table. The pointers lead into this payload and must not outlive it.
  return {&mark,
          &floor,
          &zone,
          &qty,
          &host_mark,
          &type,
          &apply_side,
          &manual_area,
          &waste,
          &thickness,
          &material_mode,
          &mix_ratio,
          &instant_product,
          &instant_product_label,
          &instant_coverage_per_bag,
          &instant_reference_thickness,
          &product_group,
          &material_product,
          &material_brand,
          &material_coverage,
          &material_thickness};
}

Json WallFinishPayload::to_host_linked_json() const {
  return write_payload_in_order(host_linked_key_values(), key_values(), rest);
}

}  // namespace kalvoro::architecture
