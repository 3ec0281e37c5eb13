#pragma once
// The architecture workbook: six sheets (SUMMARY, MASONRY WALL & WALL FINISH, PROCUREMENT,
// CEILING, PAINT, OPENING) built from the two shipped templates and the results, exported
// anew or written again into the linked workbook it was exported as.
#include <filesystem>

#include "core/architecture/item_results.h"
#include "core/common/json.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::architecture {

// The finished workbook in memory, unsaved; SUMMARY is the active sheet. `project` holds
// the `name` shown on every sheet. Throws InvalidInputError "Tidak ada item architecture
// untuk diexport." for no results before any template is loaded, then the template
// failures (not found, unreadable, missing sheet).
xlsx::Workbook _build_architecture_export_workbook(const Json& project, const std::vector<ArchitectureItemResult>& items);

// Builds the workbook and saves it at the path (folders created, a file there replaced
// only once the new one is complete); returns the path as given. The two finish-type
// lists the window hands over are accepted and not read.
std::filesystem::path export_architecture_excel(const std::filesystem::path& file_path, const Json& project,
                                                const std::vector<ArchitectureItemResult>& items,
                                                const Json& wall_finish_types = Json(),
                                                const Json& floor_finish_types = Json());

// Checks the linked workbook (validate_architecture_excel_workbook), builds the six
// sheets afresh and writes them into it: each generated sheet's own columns (SUMMARY A to
// G, the masonry sheet B to AG, the other sheets B to their last header column) are
// cleared on every row and written again, while every other sheet and every cell outside
// those columns stays as the user left it. Saved atomically over the file; returns the
// path. On any failure the file is left as it was.
std::filesystem::path update_architecture_excel(const std::filesystem::path& file_path, const Json& project,
                                                const std::vector<ArchitectureItemResult>& items,
                                                const Json& wall_finish_types = Json(),
                                                const Json& floor_finish_types = Json());

}  // namespace kalvoro::architecture
