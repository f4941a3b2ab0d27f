#pragma once
// The few range algorithms the player uses that the web build's C++ library (emscripten
// 3.1.6's libc++) does not have yet. Included before every unit of the web build only;
// each is the plain form the player calls: whole ranges, no projections.
#include <algorithm>
#include <iterator>
#include <ranges>

#if !defined(__cpp_lib_ranges)
namespace std::ranges {

template <class A, class B>
bool equal(A&& a, B&& b) {
  return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b));
}
template <class R, class T>
auto find(R&& r, const T& value) {
  return std::find(std::begin(r), std::end(r), value);
}
template <class R, class P>
auto find_if(R&& r, P pred) {
  return std::find_if(std::begin(r), std::end(r), pred);
}
template <class R, class P>
bool any_of(R&& r, P pred) {
  return std::any_of(std::begin(r), std::end(r), pred);
}
template <class R, class P>
bool all_of(R&& r, P pred) {
  return std::all_of(std::begin(r), std::end(r), pred);
}
template <class R, class O>
void copy(R&& r, O out) {
  std::copy(std::begin(r), std::end(r), out);
}

}  // namespace std::ranges
#endif
