/*
 * Maps the constraint codes of P6 to `ConstraintKind` by exact, case-sensitive comparison.
 */
#include "norvo/model/activity.hpp"

namespace norvo {

std::optional<ConstraintKind> constraint_kind_from_p6_code(std::string_view code) {
  // No code means no constraint, which callers can tell apart from a code that is present but not
  // listed: that one gives `Unknown`.
  if (code.empty()) return std::nullopt;
  if (code == "CS_MSO") return ConstraintKind::StartOn;
  if (code == "CS_MSOA") return ConstraintKind::StartOnOrAfter;
  if (code == "CS_MSOB") return ConstraintKind::StartOnOrBefore;
  if (code == "CS_MEO") return ConstraintKind::FinishOn;
  if (code == "CS_MEOA") return ConstraintKind::FinishOnOrAfter;
  if (code == "CS_MEOB") return ConstraintKind::FinishOnOrBefore;
  if (code == "CS_MANDSTART") return ConstraintKind::MandatoryStart;
  if (code == "CS_MANDFIN") return ConstraintKind::MandatoryFinish;
  if (code == "CS_ALAP") return ConstraintKind::AsLateAsPossible;
  return ConstraintKind::Unknown;
}

}  // namespace norvo
