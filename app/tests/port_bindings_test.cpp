#include "port_bindings.hpp"

#include <gtest/gtest.h>

namespace norvo::app {
namespace {

TEST(ProgramPorts, EveryPortIsBound) {
  const core::Ports ports = program_ports();
  EXPECT_TRUE(core::check_ports_bound(ports).ok()) << core::check_ports_bound(ports).error().text();
}

TEST(ProgramPorts, TheP6XmlReaderIsTheRealOne) {
  const core::Ports ports = program_ports();
  auto s = ports.read_p6xml_schedule("<APIBusinessObjects><Project><ObjectId>1</ObjectId></Project></APIBusinessObjects>",
                                     "plan.xml");
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_EQ(s->source.kind, "p6xml");
  EXPECT_EQ(s->projects.size(), 1u);
}

}  // namespace
}  // namespace norvo::app
