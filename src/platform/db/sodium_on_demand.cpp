// The password-hashing library, opened when a password is first hashed or
// checked, which the login does after its window is shown. Should it be
// missing, it cannot be set up, and the hashing fails as it would then.
#include <sodium.h>

#include "platform/on_demand_library.h"

namespace {
constexpr char kSodium[] = "libsodium.so.23";
} // namespace

extern "C" {

int sodium_init(void) {
  TQ_ON_DEMAND_FORWARD(kSodium, sodium_init, -1);
}

int crypto_pwhash_str(char out[crypto_pwhash_STRBYTES], const char *const passwd,
                      unsigned long long passwdlen, unsigned long long opslimit, size_t memlimit) {
  TQ_ON_DEMAND_FORWARD(kSodium, crypto_pwhash_str, -1, out, passwd, passwdlen, opslimit, memlimit);
}

int crypto_pwhash_str_verify(const char str[crypto_pwhash_STRBYTES], const char *const passwd,
                             unsigned long long passwdlen) {
  TQ_ON_DEMAND_FORWARD(kSodium, crypto_pwhash_str_verify, -1, str, passwd, passwdlen);
}

} // extern "C"
