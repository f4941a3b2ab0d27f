#pragma once
// The few range algorithms and the one smart-pointer maker the player uses that the web
// build's C++ library (emscripten 3.1.6's libc++) does not have yet. Included before every
// unit of the web build only; each is the plain form the player calls: whole ranges, no
// projections; arrays only.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <ranges>
#include <type_traits>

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

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {

template <class T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t count) {
  return unique_ptr<T>(new remove_extent_t<T>[count]);
}

}  // namespace std
#endif
