#pragma once

// Scratch files: work files a writer needs on the way to its result (the
// spreadsheet writer packs its workbook in files of its own before the export
// reads the bytes back), and the records of the hidden copies an export puts
// beside the lawyer's file for a moment (base/hidden_copy_records.h). They
// live in the data folder, closed to other users like everything there, never
// in a shared temporary folder or beside the user's own files, and whatever a
// crash left behind is cleared at launch.
//
//   scratch folder        <data folder>/scratch, one fresh folder inside per use
//   hidden copy records   <data folder>/hidden-copies, one record per export
//                         between naming its copy and renaming it over the
//                         target

#include <filesystem>

namespace pelr::host {

std::filesystem::path scratch_dir(const std::filesystem::path& data_dir);
std::filesystem::path hidden_copy_records_dir(const std::filesystem::path& data_dir);

// Removes the hidden copies a crash left beside exported files (only those
// still as recorded: base::sweep_hidden_copies), everything in the scratch
// folder, and the temporaries of base::replace_file (is_replace_file_temporary)
// a crash left in the data folder itself. For the launch, before any command
// runs: a writer still at work would lose its files. Never fails; what cannot
// be removed stays.
void clear_scratch(const std::filesystem::path& data_dir);

}  // namespace pelr::host
