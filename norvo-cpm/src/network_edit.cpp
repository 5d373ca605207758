/*
 * Edits a prepared network in place: one link's kind and lag, or one activity's constraints. Each
 * edit checks its target first and returns an error before it writes anything. It then sets the
 * main record, brings what is derived from it into line (calendar flags, bounds, state bits, the
 * link copies the passes read) and last replaces the warnings that depend on it. The detail
 * functions compute from the network as it stands, so they must run after the fields they read are
 * set.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "network_parts.hpp"
#include "norvo/text/number.hpp"

namespace norvo::cpm {
namespace detail {

// The list and both counts start from zero, so a repeated call replaces the earlier constraints. A
// dated kind that carries no date is dropped without being counted.
void take_constraints(NetworkActivity& a, const std::optional<Constraint>& primary,
                      const std::optional<Constraint>& secondary) {
  a.constraint_count = 0;
  a.alap_count = 0;
  a.unknown_count = 0;
  for (const std::optional<Constraint>* c : {&primary, &secondary}) {
    if (!c->has_value()) continue;
    const Constraint& k = **c;
    if (k.kind == ConstraintKind::AsLateAsPossible) {
      ++a.alap_count;
    } else if (k.kind == ConstraintKind::Unknown) {
      ++a.unknown_count;
    } else if (k.date) {
      a.constraints[a.constraint_count++] = NetworkConstraint{k.kind, datetime_to_minutes(*k.date), kUnknownWork};
    }
  }
}

// StartOn and FinishOn go through both switches and bound the early and the late side;
// StartOnOrAfter acts only in the first, StartOnOrBefore only in the second. Of several bounds the
// tightest wins: the latest for the early dates, the earliest for the late ones.
ConstraintBounds work_constraints(const CpmNetwork& net, NetworkActivity& a) {
  const PreparedCalendar& cal = net.calendars[a.calendar];
  ConstraintBounds b;
  for (uint8_t k = 0; k < a.constraint_count; ++k) {
    NetworkConstraint& ct = a.constraints[k];
    ct.work = cal.direct() && cal.covers(ct.date) ? cal.worked(ct.date) : kUnknownWork;
    const bool known = ct.work != kUnknownWork;
    switch (ct.kind) {
      case ConstraintKind::StartOn:
      case ConstraintKind::StartOnOrAfter:
      case ConstraintKind::FinishOn:
      case ConstraintKind::FinishOnOrAfter:
        // One unplaced date is enough: constrained_start then answers kUnknownWork and the forward
        // pass turns to the stamps.
        b.early_unknown |= !known;
        if (!known) break;
        if (ct.kind == ConstraintKind::StartOn || ct.kind == ConstraintKind::StartOnOrAfter) {
          b.early_start = std::max(b.early_start, ct.work);
        } else {
          b.early_finish = std::max(b.early_finish, ct.work);
          // The smallest finish is kept too, because constrained_start gives up when it is shorter
          // than the duration. With finishes at 300 and 900 and a duration of 480, the 300 makes
          // it refuse, although 900 - 480 = 420 would fit.
          b.early_finish_least = std::min(b.early_finish_least, ct.work);
        }
        break;
      case ConstraintKind::MandatoryStart:
      case ConstraintKind::MandatoryFinish:
        // A mandatory date sets the early dates whatever the links impose, which a bound cannot
        // express, so work that has not started is left to mandatory_dates.
        b.early_unknown = true;
        break;
      default:
        break;
    }
    switch (ct.kind) {
      case ConstraintKind::StartOn:
      case ConstraintKind::StartOnOrBefore:
      case ConstraintKind::MandatoryStart:
        b.late_unknown |= !known;
        if (!known) break;
        b.late_start = std::min(b.late_start, ct.work);
        // The largest start guards the addition in constrained_finish: beyond total - d, start
        // plus duration would leave the calendar's table.
        b.late_start_most = std::max(b.late_start_most, ct.work);
        break;
      case ConstraintKind::FinishOn:
      case ConstraintKind::FinishOnOrBefore:
      case ConstraintKind::MandatoryFinish:
        b.late_unknown |= !known;
        if (known) b.late_finish = std::min(b.late_finish, ct.work);
        break;
      default:
        break;
    }
  }
  return b;
}

uint8_t link_calendar_flags(const CpmNetwork& net, const NetworkLink& l) {
  uint8_t flags =
      static_cast<uint8_t>((l.lag_calendar == net.calendar_of[l.predecessor] ? kLagOnPredecessorCalendar : 0) |
                           (l.lag_calendar == net.calendar_of[l.successor] ? kLagOnSuccessorCalendar : 0));
  const bool on_both = flags == (kLagOnPredecessorCalendar | kLagOnSuccessorCalendar);
  // No lag moves a date on any calendar, so a link without one between work on one calendar counts in its
  // positions whatever its lag calendar.
  const bool one_calendar = net.calendar_of[l.predecessor] == net.calendar_of[l.successor];
  // With this flag the passes add the lag straight to a working position. Testing both limits
  // avoids negating the lag, which would overflow for INT64_MIN.
  if ((on_both && l.lag >= -kShortLag && l.lag <= kShortLag) || (one_calendar && l.lag == 0)) {
    flags |= kLagShortOnOneCalendar;
  }
  return flags;
}

std::vector<int64_t> out_of_sequence_ids(const CpmNetwork& net) {
  std::vector<int64_t> ids;
  for (size_t i = 0; i < net.size(); ++i) {
    if (!net.activities[i].has_actual_start) continue;
    for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
      const NetworkLink& l = net.in_links[k];
      if (l.kind == RelationshipKind::FS && !(net.state[l.predecessor] & kStateActualFinish)) {
        ids.push_back(net.activities[i].id);
        // One open predecessor is enough; stopping here lists an activity once however many it
        // has.
        break;
      }
    }
  }
  return ids;
}

std::string out_of_sequence_message(const CpmOptions& options) {
  const std::string_view handling = options.progress_override ? "progress override"
                                    : options.retained_logic  ? "retained logic"
                                                              : "actual dates";
  return fill_warning_message(kOutOfSequence.message, handling);
}

namespace {
std::vector<int64_t> repeated_ids(const CpmNetwork& net, uint8_t NetworkActivity::*count) {
  std::vector<int64_t> ids;
  // Inserts the id as often as its count: an activity whose two constraints are both ALAP appears
  // twice, one without any adds nothing.
  for (const NetworkActivity& a : net.activities) ids.insert(ids.end(), a.*count, a.id);
  return ids;
}
}  // namespace

std::vector<int64_t> alap_ids(const CpmNetwork& net) { return repeated_ids(net, &NetworkActivity::alap_count); }
std::vector<int64_t> unknown_constraint_ids(const CpmNetwork& net) {
  return repeated_ids(net, &NetworkActivity::unknown_count);
}

void place_warning(std::vector<CpmWarning>& warnings, const CpmWarningCode& code, std::string message,
                   const std::vector<int64_t>& activity_ids) {
  // A code's rank is its place in this list; a code not in it ranks after all of them.
  static constexpr std::array<const CpmWarningCode*, 11> kOrder = {
      &kNoProjectCalendar, &kLoeWbsSummary, &kRsrcDependentActivityCalendar, &kMissingCalendar, &kAlap,
      &kUnknownConstraint, &kSuspendResume, &kExternalRelationships,         &kCircularLogic,   &kOutOfSequence,
      &kFloatType};
  auto rank = [](std::string_view c) {
    for (size_t k = 0; k < kOrder.size(); ++k) {
      if (kOrder[k]->code == c) return k;
    }
    return kOrder.size();
  };
  // The old warning goes even if no new one follows, so an edit that removes the last occurrence
  // also clears the warning.
  std::erase_if(warnings, [&code](const CpmWarning& w) { return w.code == code.code; });
  std::vector<CpmWarning> one;
  push_cpm_warning(one, code.severity, code.code, std::move(message), activity_ids);
  if (one.empty()) return;
  const size_t r = rank(code.code);
  // With ranks 3 and 9 present, kAlap (rank 4) lands between them; with none higher it goes at the
  // end.
  auto at = std::find_if(warnings.begin(), warnings.end(), [&](const CpmWarning& w) { return rank(w.code) > r; });
  warnings.insert(at, std::move(one.front()));
}

}  // namespace detail

Status set_link(CpmNetwork& net, uint32_t link, RelationshipKind kind, double lag_hrs) {
  if (link >= net.links.size()) return Error("no link " + uint_text(link) + " in the network");
  NetworkLink& l = net.links[link];
  const uint32_t pred = l.predecessor, succ = l.successor;
  // Two activities may share several links, but an edit may not give two of them the same kind.
  // Comparing the index lets a link keep its own kind while its lag changes.
  for (uint32_t k = net.succ_begin[pred]; k < net.succ_begin[pred + 1]; ++k) {
    const NetworkLink& other = net.out_links[k];
    if (other.successor == succ && other.index != link && other.kind == kind) {
      return Error("activity " + int_text(net.activities[pred].id) + " already has a " + std::string(spelling(kind)) +
                   " link to activity " + int_text(net.activities[succ].id));
    }
  }
  // Must be read before the kind is overwritten. out_of_sequence_ids looks only at FS links, so
  // other changes of kind cannot alter its result.
  const bool fs_changed = (l.kind == RelationshipKind::FS) != (kind == RelationshipKind::FS);
  l.kind = kind;
  l.lag = hours_to_minutes(lag_hrs);
  // Follows the new lag, since the flags depend on its size.
  l.calendars = detail::link_calendar_flags(net, l);
  // This only grows: shortening the longest lag keeps the old maximum. run_pass compares it with
  // the tables' reach, so a high value can force dating by stamps but never hides a long lag.
  net.longest_lag = std::max(net.longest_lag, detail::lag_size(l.lag));
  net.link_lag_hrs[link] = lag_hrs;
  // The passes read these copies, not net.links, so each copy of the link has to take the new
  // values.
  for (uint32_t k = net.succ_begin[pred]; k < net.succ_begin[pred + 1]; ++k) {
    if (net.out_links[k].index == link) net.out_links[k] = l;
  }
  for (uint32_t k = net.pred_begin[succ]; k < net.pred_begin[succ + 1]; ++k) {
    if (net.in_links[k].index == link) net.in_links[k] = l;
  }
  for (uint32_t k = net.back_begin[pred]; k < net.back_begin[pred + 1]; ++k) {
    if (net.back_links[k].index == link) net.back_links[k] = l;
  }
  if (fs_changed) {
    detail::place_warning(net.warnings, kOutOfSequence, detail::out_of_sequence_message(net.options),
                          detail::out_of_sequence_ids(net));
  }
  return ok_status();
}

Status set_constraints(CpmNetwork& net, uint32_t position, const std::optional<Constraint>& primary,
                       const std::optional<Constraint>& secondary) {
  if (position >= net.size()) return Error("no activity at position " + uint_text(position) + " of the network");
  NetworkActivity& a = net.activities[position];
  const uint8_t alap = a.alap_count, unknown = a.unknown_count;
  detail::take_constraints(a, primary, secondary);
  // Reads the list just taken, so it has to follow take_constraints.
  net.bounds[position] = detail::work_constraints(net, a);
  // The forward and backward loops skip the bounds of an activity without this bit. An ALAP
  // constraint alone leaves it clear.
  net.state[position] = static_cast<uint8_t>((net.state[position] & ~kStateConstrained) |
                                             (a.constraint_count > 0 ? kStateConstrained : 0));
  // The warning lists ids by count, so an equal count leaves it as it was.
  if (a.alap_count != alap) {
    detail::place_warning(net.warnings, kAlap, std::string(kAlap.message), detail::alap_ids(net));
  }
  if (a.unknown_count != unknown) {
    detail::place_warning(net.warnings, kUnknownConstraint, std::string(kUnknownConstraint.message),
                          detail::unknown_constraint_ids(net));
  }
  return ok_status();
}

}  // namespace norvo::cpm
