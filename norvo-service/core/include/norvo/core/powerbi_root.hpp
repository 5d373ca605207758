#pragma once
// Where Power BI projects may be written and what of them may be opened: the projects folder the user
// set must be an absolute folder inside the user's home (else the default folder serves), and only the
// project folders that exports wrote, the projects folder itself and the data folder are opened.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// $HOME when it is an absolute path, else the home folder of the user's account; none when neither is known.
std::optional<std::filesystem::path> user_home_folder();

// A projects folder the user set: an absolute path whose folder, links resolved, lies inside the home
// folder (the home itself not included) and is a folder when it exists. The answer is that resolved
// path; a refusal is "the Power BI projects folder must be a folder inside your home folder ({home})"
// with the reason as cause, or "the Power BI projects folder holds a NUL character, which no path can hold".
Result<std::filesystem::path> pbi_check_output_root(std::string_view text,
                                                    const std::optional<std::filesystem::path>& home);

// A settings change that sets "/powerbi/root" to a text that is not blank: refused as pbi_check_output_root
// refuses it (a blank text or no root at all is accepted: the default folder serves).
Status pbi_check_settings_change(const nlohmann::json& patch);

// The folder exports write to: "/powerbi/root" when set and accepted by pbi_check_output_root (a refused
// one is the error), else the default folder, links resolved.
Result<std::filesystem::path> pbi_checked_output_root(Service& service);

// Remembers a project folder that an export wrote (kept in the store, newest first, at most 200).
Status pbip_remember_folder(Service& service, const std::filesystem::path& folder);
// The project folders that exports wrote, newest first.
Result<std::vector<std::filesystem::path>> pbip_remembered_folders(Service& service);

}  // namespace norvo::core
