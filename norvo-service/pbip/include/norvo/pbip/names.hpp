#pragma once
// File-system names of generated Power BI projects and their default root folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace norvo::pbip {

// A name fit for a folder or file: each of < > : " / \ | ? * and every control character (U+0000 to
// U+001F, U+007F to U+009F) becomes "_", white space is trimmed at both ends, full stops at the end
// are removed, and the first 80 characters are kept. A name that cleans to nothing gives "_".
std::string pbip_safe_name(std::string_view text);

// The default Power BI projects root: "Documents" under $OneDrive when that folder exists, else under
// $USERPROFILE, else $HOME, else the temporary folder; then "Norvo Power BI". Creates nothing.
std::filesystem::path pbi_default_root();

}  // namespace norvo::pbip
