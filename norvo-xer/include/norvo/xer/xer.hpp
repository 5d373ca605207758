#pragma once
// Everything of the XER reader in one include.
#include "norvo/xer/calendar.hpp"
#include "norvo/xer/reader.hpp"
#include "norvo/xer/table.hpp"
#include "norvo/xer/values.hpp"
