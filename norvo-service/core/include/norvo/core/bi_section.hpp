#pragma once
// The sections a project is published in to Power BI, by their fixed numbers 0..8 (the numbers
// bi_published records). The core names them for its publishing port; the Power BI library writes them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace norvo::core {

enum class BiSection : uint8_t {
  Schedule = 0,         // the P6 schedule data
  Health = 1,           // the health checks
  Baselines = 2,        // registered baselines against the current dates
  Scenarios = 3,        // saved scenarios, re-run
  Runs = 4,             // the run register and Monte Carlo
  RiskRegister = 5,     // the risk register
  ResourceLoading = 6,  // weekly demand and capacity
  Progress = 7,         // earned value per update
  Overview = 8,         // the dashboard's figures
};
inline constexpr int kBiSectionCount = 9;

// A list of sections, each at most once, in any order.
using BiSections = std::vector<BiSection>;

// The section's number.
constexpr int bi_section_number(BiSection section) { return static_cast<int>(section); }
// The section of a number 0..8.
constexpr BiSection bi_section_of(int number) { return static_cast<BiSection>(number); }

// Every section, in number order.
inline constexpr std::array<BiSection, kBiSectionCount> kEveryBiSection{
    BiSection::Schedule,     BiSection::Health,          BiSection::Baselines, BiSection::Scenarios, BiSection::Runs,
    BiSection::RiskRegister, BiSection::ResourceLoading, BiSection::Progress,  BiSection::Overview};

// Every section as a list.
inline BiSections every_bi_section() { return BiSections(kEveryBiSection.begin(), kEveryBiSection.end()); }

// Whether the list holds the section.
inline bool section_requested(const BiSections& sections, BiSection section) {
  return std::find(sections.begin(), sections.end(), section) != sections.end();
}

}  // namespace norvo::core
