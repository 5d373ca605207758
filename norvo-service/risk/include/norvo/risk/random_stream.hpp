#pragma once
// The random streams of a simulation: SplitMix64 generators opened from the run's seed and an iteration's
// global index, so that what an iteration draws never depends on the thread that runs it.
#include <cmath>
#include <cstdint>

namespace norvo::risk {

inline constexpr uint64_t kGamma = 0x9e3779b97f4a7c15ULL;
inline constexpr uint64_t kCostStreamMask = 0xc057c057c057c057ULL;

constexpr uint64_t splitmix_finalise(uint64_t x) {
  uint64_t z = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The origin of iteration g's main stream. The raw origin (g·γ + constant) ⊕ seed is passed through the
// finaliser: without it, seeds such as 0 make iteration g+1's stream iteration g's shifted by one draw.
constexpr uint64_t iteration_origin(uint64_t seed, uint64_t g) {
  return splitmix_finalise((g * kGamma + 0xd1b54a32d192ed03ULL) ^ seed);
}

class RandomStream {
 public:
  explicit constexpr RandomStream(uint64_t origin) : state_(origin + kGamma) {}
  // A double strictly between 0 and 1.
  double draw() {
    state_ += kGamma;
    return (static_cast<double>(splitmix_finalise(state_) >> 11) + 0.5) * 0x1.0p-53;
  }
  // A standard normal from two draws (Box-Muller, cosine branch).
  double normal() {
    const double u1 = draw();
    const double u2 = draw();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

 private:
  uint64_t state_;
};

}  // namespace norvo::risk
