#pragma once
// The architecture share text: a project's architecture results as a short plain-text
// message for a chat (lines between asterisks show bold, between underscores italic).
#include <string>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/common/json.h"

namespace kalvoro::architecture {

// `project` holds `name`, `location` and `date` (anything but a map counts as empty).
// Lines are joined by line feeds, with none after the last. No results throws
// InvalidInputError "Belum ada item architecture untuk diringkas ke WhatsApp.".
std::string build_architecture_whatsapp_message(const Json& project,
                                                const std::vector<ArchitectureItemResult>& items);

}  // namespace kalvoro::architecture
