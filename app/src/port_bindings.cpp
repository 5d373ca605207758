// The one place where the program binds the service's ports. A subsystem that lands replaces the
// stand-in on its line with its own function; nothing else changes.
#include "port_bindings.hpp"

#include "norvo/bi/publish.hpp"
#include "norvo/bi/published.hpp"
#include "norvo/connectors/p6xml_import.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/port_stand_ins.hpp"
#include "norvo/pbip/names.hpp"
#include "norvo/pbip/project_writer.hpp"
#include "norvo/core/core_edits.hpp"

namespace norvo::app {

core::Ports program_ports() {
  core::Ports ports;
  ports.read_p6xml_schedule = connectors::read_p6xml_schedule;        // the P6 XML reader
  ports.apply_edits = core::apply_edit_list;                      // the scenario edits
  ports.bi_published_list = bi::bi_published_port;                    // Power BI publishing
  ports.bi_publish_project = bi::bi_publish_project;                  // Power BI publishing
  ports.bi_unpublish_project = bi::bi_unpublish_project;              // Power BI publishing
  ports.bi_publish_all = bi::bi_publish_all;                          // Power BI publishing
  ports.bi_project_label = bi::bi_project_label;                      // Power BI publishing
  ports.pbi_default_root = pbip::pbi_default_root;                    // the Power BI project generator
  ports.pbip_write_master = pbip::pbip_write_master;                  // the Power BI project generator
  ports.pbip_write_module = pbip::pbip_write_module;                  // the Power BI project generator
  ports.import_p6_baseline = core::import_p6_baseline;                // the P6 database baseline reader
  return ports;
}

}  // namespace norvo::app
