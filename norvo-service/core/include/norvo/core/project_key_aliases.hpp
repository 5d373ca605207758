#pragma once
// A project's key is "guid:" and the GUID of its own WBS node, the GUID P6 XML, EPPM and the Integration
// API name it by. An XER's PROJECT row carries a GUID of its own, and a dataset stored from an XER before
// node GUIDs were kept names its project by that one. Such a key is an alias: it leads to the project's
// key, and what is filed under it (baselines, scenarios, risks, the Monte Carlo setup) is filed again
// under the project's key as soon as a dataset that holds both GUIDs is stored.
#include <string>

#include "norvo/core/store.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// Records each project's superseded key (superseded_project_key) as an alias of its key and files what is
// stored under the alias under the key; a Monte Carlo setup already saved under the key stays as it is.
// Part of the caller's transaction; the caller holds the store's lock.
Status store_note_project_key_aliases(Store& store, const Schedule& schedule);

// The key an alias leads to, else the key itself. The caller holds the store's lock.
Result<std::string> store_resolve_project_key(Store& store, std::string key);

// The same under the store's lock, which the caller does not hold.
Result<std::string> resolve_project_key(Service& service, std::string key);

}  // namespace norvo::core
