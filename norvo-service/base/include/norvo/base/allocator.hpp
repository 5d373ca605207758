#pragma once
// The allocator setting the program makes at start-up, before any thread runs.

namespace norvo::base {

// Every thread that allocates would otherwise get an allocator arena of its own and keep what the largest
// reply it made needed: a burst of large replies on many threads would hold its memory for good. A few
// arenas shared by all threads hand freed memory back. The service's benchmarks call it too, so they measure
// the program's work with the memory reuse the program has.
void share_allocator_arenas();

}  // namespace norvo::base
