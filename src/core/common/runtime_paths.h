#pragma once
// Where the program finds its own data and keeps the user's.
#include <filesystem>
#include <string_view>

namespace kalvoro {

// The user's home folder (HOME), else the working folder.
std::filesystem::path home_dir();
// "Documents" under the home folder, the default folder of written outputs.
std::filesystem::path documents_dir();
// "Kalvoro" under APPDATA when set and not empty, else "Kalvoro" under the home folder.
std::filesystem::path runtime_data_dir();
// The folder of the running executable; shipped data files lie beside it.
std::filesystem::path program_dir();
// A shipped data file, relative to the program folder ("assets/branding/logo.svg").
std::filesystem::path data_file(std::string_view relative);

}  // namespace kalvoro
