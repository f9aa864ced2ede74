#pragma once

namespace tq::test {

// Whether this build runs under AddressSanitizer, whose shadow memory
// leaves no room for an address-space limit.
constexpr bool underAsan() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

} // namespace tq::test
