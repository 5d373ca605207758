#pragma once
// A schedule as its stored payload reads back, without writing and reading the payload.
#include "norvo/model/schedule.hpp"

namespace norvo::core {

// Gives the schedule the values its payload (encode_schedule_payload) reads back as: an optional number
// that is not finite is written as null and reads back as none, nanoseconds above 999,999,999 as
// 999,999,999. False when the payload would not read back at all (a required number that is not
// finite, a text that is not UTF-8, a date-time the payload's parser refuses, an enumeration value
// without a spelling); the schedule is then left in an unspecified state. Every value the payload's
// field tables write is visited once.
bool settle_as_stored(Schedule& schedule);

}  // namespace norvo::core
