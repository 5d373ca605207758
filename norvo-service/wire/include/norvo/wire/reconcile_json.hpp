#pragma once
// The reconciliation report of cpm_reconcile, and the engine options as the one line of text stored with
// a reconciliation run.
#include <string>

#include "norvo/cpm/options.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// The 15 keys; `worst` and `criteria` ([text, met] pairs) keep the reconciliation's order.
Json reconcile_report_to_json(const cpm::ReconcileReport& report);
void write_reconcile_report(ReplyOut& out, const cpm::ReconcileReport& report);  // the same as text

// "CpmOptions { data_date: D, project_start: None, retained_logic: true, ... }" on one line.
std::string engine_options_text(const cpm::CpmOptions& options);

}  // namespace norvo::wire
