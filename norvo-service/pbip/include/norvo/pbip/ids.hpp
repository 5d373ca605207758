#pragma once
// Stable identifiers and names of a generated Power BI project.
//
// Lineage tags and object names are digests of fixed key texts, so a project regenerated from the
// same inputs keeps every identifier. Key texts in use: "expr/NorvoDataFolder"; "table/{name}",
// "col/{table}/{column}", "measure/{table}/{measure}" (BI names, not labels);
// "rel/{from table}/{from column}/{to table}" (labels); "{type}/{display name}" for a .platform
// file's logical id; "page/{page}/{module}" and "visual/{page}/{module}/{index}" for report objects.
#include <string>
#include <string_view>

namespace norvo::pbip {

// A version-4-shaped GUID from the first 16 bytes of SHA-256 of the key text: 8-4-4-4-12 lowercase
// hexadecimal digits, the third group beginning "4", the fourth "a" ("abc" gives
// "ba7816bf-8f01-4fea-a141-40de5dae2223").
std::string pbi_lineage_tag(std::string_view key);

// The first 10 bytes of SHA-256 of the key text as 20 lowercase hexadecimal digits.
std::string pbi_object_id(std::string_view key);

// A name as TMDL writes it after a keyword or in a column reference: bare when it is not empty, only
// ASCII letters, digits and "_", and does not begin with a digit; otherwise in single quotes with
// every inner single quote doubled.
std::string tmdl_name(std::string_view name);

}  // namespace norvo::pbip
