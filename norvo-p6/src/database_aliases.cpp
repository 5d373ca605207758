// The database aliases of P6's bootstrap file PrmBootStrapV2.xml. Only alias names, driver names and
// standalone database paths are read; anything named like a password or a key is never looked at.
#include "norvo/p6/environment.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xml/xml.hpp"

namespace norvo::p6 {

namespace {

using xml::each_element;
using xml::Element;
using xml::first_named;

// Text that is missing and text that is only white space both give none, so the passes below have
// one case to handle instead of two.
std::optional<std::string> trimmed_first_text(const Element& e) {
  auto t = e.first_text();
  if (!t) return std::nullopt;
  std::string_view v = trim_white_space(*t);
  if (v.empty()) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> child_text(const Element& e, std::string_view name) {
  const Element* c = e.child(name);
  return c ? trimmed_first_text(*c) : std::nullopt;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Reads the strict layout: an Alias element with a Name child, and optionally a Connection child
// holding DriverName and DataBase. Element names are compared with exact case here, unlike in
// loose_pass.
std::vector<DatabaseAlias> structured_pass(const Element& root) {
  std::optional<std::string> default_alias;
  if (const Element* d = first_named(root, "DataBaseAliases"))
    for (const auto& a : d->attributes)
      if (a.name == "DefaultPMAlias") {
        default_alias = a.value;
        break;
      }
  std::vector<DatabaseAlias> out;
  each_element(root, [&](const Element& e, const Element*) {
    // An Alias element without a Name child is left out. If no element qualifies, the empty result
    // makes read_database_aliases turn to loose_pass.
    if (e.local_name() != "Alias" || !e.child("Name")) return;
    auto name = child_text(e, "Name");
    if (!name) return;
    DatabaseAlias a;
    a.alias = *name;
    std::optional<std::string> database;
    if (const Element* conn = e.child("Connection")) {
      a.driver = child_text(*conn, "DriverName");
      database = child_text(*conn, "DataBase");
    }
    if (!a.driver) {
      a.kind = "unknown";
    } else {
      const std::string lower = ascii_lower(*a.driver);
      // The order decides when a driver name holds both words: "sqlite" is tested before "cloud".
      // Any other driver that is named counts as an enterprise database, so only a missing driver
      // gives "unknown".
      a.kind = contains(lower, "sqlite")  ? "standalone-sqlite"
               : contains(lower, "cloud") ? "cloud-connect"
                                          : "enterprise-database";
    }
    // The DataBase text is kept only for a SQLite alias; for the other kinds it is dropped.
    if (a.kind == "standalone-sqlite") a.sqlite_path = database;
    a.is_default = default_alias && *default_alias == a.alias;
    out.push_back(std::move(a));
  });
  return out;
}

// The fallback for other layouts: it accepts an alias named by an element's text or by an
// attribute, in any letter case, and gathers the driver and database path from the elements around
// it.
std::vector<DatabaseAlias> loose_pass(const Element& root) {
  std::vector<DatabaseAlias> out;
  each_element(root, [&](const Element& e, const Element* parent) {
    const std::string local = ascii_lower(e.local_name());
    std::string name;
    if (local == "alias" || local == "aliasname" || local == "dbalias") {
      auto t = trimmed_first_text(e);
      if (!t) return;
      name = *t;
    } else {
      for (const auto& a : e.attributes) {
        const std::string an = ascii_lower(a.name);
        if (an == "alias" || an == "dbalias") {
          name = a.value;
          break;
        }
      }
      if (name.empty()) return;
    }
    // The first record of a name wins; names that differ only in case count as different.
    for (const auto& known : out)
      if (known.alias == name) return;
    // An element with attributes describes itself. A bare one, such as an AliasName holding just
    // text, has its driver and path in its siblings, so the parent is searched instead.
    const Element& scope = !e.attributes.empty() ? e : parent ? *parent : e;
    DatabaseAlias rec;
    rec.alias = name;
    each_element(scope, [&](const Element& d, const Element*) {
      const std::string dn = ascii_lower(d.local_name());
      if (contains(dn, "password") || contains(dn, "pwd") || contains(dn, "key")) return;
      const std::string text = trimmed_first_text(d).value_or("");
      if (!rec.driver) {
        if (contains(dn, "driver")) {
          if (text.empty()) return;
          rec.driver = text;
        } else if ((dn == "type" || dn == "dbtype") && !text.empty()) {
          rec.driver = text;
        }
      }
      // The path is recognised by its ending, whatever the element is called: "C:\P6\Plan.DB"
      // matches after lower-casing and is stored with its own case.
      if (!rec.sqlite_path && !text.empty()) {
        const std::string lt = ascii_lower(text);
        if (ends_with(lt, ".db") || ends_with(lt, ".sqlite")) rec.sqlite_path = text;
      }
    });
    // Attributes are read after the elements and fill only what is still unset, so an element's
    // value wins over an attribute's.
    for (const auto& a : scope.attributes) {
      const std::string an = ascii_lower(a.name);
      if (contains(an, "password") || contains(an, "pwd")) continue;
      if (!rec.driver && contains(an, "driver")) rec.driver = a.value;
      if (!rec.sqlite_path && !a.value.empty() && ends_with(ascii_lower(a.value), ".db")) rec.sqlite_path = a.value;
    }
    // A database file settles the kind, even when the driver text says something else or is
    // missing.
    if (rec.sqlite_path) {
      rec.kind = "standalone-sqlite";
    } else {
      const std::string lower = ascii_lower(rec.driver.value_or(""));
      // "sqlite" must be tested before "sql", which it contains: "SQLite" is standalone, while
      // "MSSQL" falls through to the enterprise test. Here an unfamiliar driver stays "unknown",
      // because the loose match may have picked up an unrelated text.
      rec.kind = contains(lower, "sqlite")                             ? "standalone-sqlite"
                 : contains(lower, "cloud")                            ? "cloud-connect"
                 : contains(lower, "oracle") || contains(lower, "sql") ? "enterprise-database"
                                                                       : "unknown";
    }
    out.push_back(std::move(rec));
  });
  return out;
}

}  // namespace

std::string_view strip_leading_boms(std::string_view text) {
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

std::vector<DatabaseAlias> read_database_aliases(std::string_view text) {
  xml::ParseOptions options;
  options.refuse_dtd = true;
  auto doc = xml::parse_document(strip_leading_boms(text), options);
  if (!doc.ok()) return {};
  auto structured = structured_pass(*doc);
  if (!structured.empty()) return structured;
  return loose_pass(*doc);
}

}  // namespace norvo::p6
