#pragma once
// The service's ports as this program binds them (see norvo/core/ports.hpp).
#include "norvo/core/ports.hpp"

namespace norvo::app {

// Every port of the service, bound to the library that provides it (bi or pbip).
core::Ports program_ports();

}  // namespace norvo::app
