/*
 * Limits glibc's malloc to four arenas, shared by the whole process's threads.
 */
#include "norvo/base/allocator.hpp"

#include <malloc.h>

namespace norvo::base {

namespace {
constexpr int kMallocArenas = 4;
}  // namespace

void share_allocator_arenas() { mallopt(M_ARENA_MAX, kMallocArenas); }

}  // namespace norvo::base
