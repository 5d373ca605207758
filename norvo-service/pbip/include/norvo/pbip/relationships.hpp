#pragma once
// The relationships of a generated semantic model and the text of its relationships.tmdl.
//
// A module project (one project's data) uses the catalogue's 20 base relationships; the master
// project (all published projects) ties every table to 'Project' through its "Project Key" column
// instead of through 'Activity' and 'WBS', so each table reaches 'Project' along one chain.
#include <span>
#include <string>
#include <vector>

#include "norvo/bi/catalogue.hpp"

namespace norvo::pbip {

using ModelRelationship = bi::BiModelRelationship;

// The master list: the base list without Activity→WBS and the five "Activity Key" links of the
// assignment, health-flag, baseline, scenario and Monte Carlo activity tables, then one "Project Key"
// link to 'Project' for every other table that starts no remaining relationship, in catalogue order.
std::vector<ModelRelationship> pbi_master_relationships();

// The whole relationships.tmdl for a list: per relationship "relationship {tag}", "fromColumn:" and
// "toColumn:" lines and an empty line; an empty list gives an empty text.
std::string tmdl_relationships_text(std::span<const ModelRelationship> relationships);

}  // namespace norvo::pbip
