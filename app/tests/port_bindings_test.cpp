/*
 * Builds the program's ports with program_ports() and lets the core's own check decide whether
 * they are bound.
 */
#include "port_bindings.hpp"

#include <gtest/gtest.h>

namespace norvo::app {
namespace {

TEST(ProgramPorts, EveryPortIsBound) {
  const core::Ports ports = program_ports();
  EXPECT_TRUE(core::check_ports_bound(ports).ok()) << core::check_ports_bound(ports).error().text();
}

}  // namespace
}  // namespace norvo::app
