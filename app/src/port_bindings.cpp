// The one place where the program binds the service's ports: Power BI publishing and the project
// generator's default folder, which the service core calls from below them.
#include "port_bindings.hpp"

#include "norvo/bi/publish.hpp"
#include "norvo/bi/published.hpp"
#include "norvo/pbip/names.hpp"

namespace norvo::app {

core::Ports program_ports() {
  core::Ports ports;
  ports.bi_published_list = bi::bi_published_port;        // Power BI publishing
  ports.bi_publish_project = bi::bi_publish_project;      // Power BI publishing
  ports.bi_unpublish_project = bi::bi_unpublish_project;  // Power BI publishing
  ports.bi_publish_all = bi::bi_publish_all;              // Power BI publishing
  ports.bi_project_label = bi::bi_project_label;          // Power BI publishing
  ports.pbi_default_root = pbip::pbi_default_root;        // the Power BI project generator
  return ports;
}

}  // namespace norvo::app
