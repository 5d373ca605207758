#pragma once
// The commands that only wait, which the program built for the tests offers (with NORVO_TEST_COMMANDS=1)
// so that its tests see calls overlap and the exit treat them, without a clock:
// test_sleep {ms, ignoreStop, party} sleeps `ms` (at most a minute); with ignoreStop: true it is deaf to
// the exit's stop, like a call stuck in the system; with `party` it first arrives at that party of
// test_meet, so a test knows it is running. test_meet {party, count} waits until `count` calls of the
// party have arrived (at most ten seconds) and answers {"met": true} when they did.
#include "service_port.hpp"

namespace norvo::test {

app::PortCommands waiting_commands();

}  // namespace norvo::test
