#pragma once
// What Emscripten's C++ library (LLVM 14) lacks of C++20 and the BMP reader
// uses: std::make_unique_for_overwrite.
#include <memory>
#include <type_traits>
#include <version>
namespace std {
#if !defined(__cpp_lib_smart_ptr_for_overwrite)
template <class T>
  requires(!is_array_v<T>)
unique_ptr<T> make_unique_for_overwrite() {
  return unique_ptr<T>(new T);
}
template <class T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
#endif
}  // namespace std
