/*
 * Does arithmetic in a prime field or a field of 2^m elements, mostly by adding and subtracting
 * logarithms. InitField must succeed first: it sets size and polynomial, finds or takes a
 * generator, and fills log_ and antilog_ through MultiplyDirect, the one multiplication that works
 * without them. Operands are expected in 0 to size - 1 and are not checked.
 */
#include "elements/picture_code/codes/finite_field.h"

#include <cmath>

namespace tq {

// Sized for the largest field at once, so a later InitField with another size needs no
// reallocation.
clsFiniteField::clsFiniteField() : log_(MaxSize, 0), antilog_(MaxSize, 0) {}

bool clsFiniteField::InitField(int size, int polynomial, int generator) {
  if (size < 2 || size > MaxSize)
    return false;
  if (size == 2) {
    size_ = 2;
    polynomial_ = 2;
    generator_ = 1;
    log_[0] = log_[1] = 0;
    antilog_[0] = antilog_[1] = 1;
    return true;
  }
  const bool powerOfTwo = (size & (size - 1)) == 0;
  if (powerOfTwo && polynomial == 0)
    return false;
  size_ = size;
  // A prime field reduces by its own size; nothing checks that it is prime.
  polynomial_ = powerOfTwo ? polynomial : size;
  // FindPrimitive multiplies with MultiplyDirect, which reads size_ and polynomial_, so both must
  // be set before this.
  generator_ = generator == 0 ? FindPrimitive() : generator;
  buildTables();
  return true;
}

void clsFiniteField::buildTables() {
  // Zero has no logarithm; its entry is a filler, which is why the table-based operations test for
  // zero first.
  log_[0] = log_[1] = 0;
  log_[generator_] = 1;
  antilog_[0] = 1;
  // Inverse(1) reads this entry, as log_[1] is 0.
  antilog_[size_ - 1] = 1;
  antilog_[1] = generator_;
  int x = generator_;
  for (int k = 2; k <= size_ - 2; ++k) {
    x = MultiplyDirect(x, generator_);
    log_[x] = k;
    antilog_[k] = x;
  }
}

int clsFiniteField::FindPrimitive() const {
  const int q = size_;
  if (q < 2)
    return 0;
  // Exponents (q - 1) / p for the distinct prime factors p of q - 1.
  std::vector<int> exponents;
  int rest = q - 1;
  if (q % 2 == 1 && rest % 2 == 0) {
    exponents.push_back((q - 1) / 2);
    while (rest % 2 == 0)
      rest /= 2;
  }
  for (int d = 3; rest > 1 && d <= static_cast<int>(std::nearbyint(std::sqrt(double(rest)) + 2)); d += 2) {
    if (rest % d == 0) {
      exponents.push_back((q - 1) / d);
      while (rest % d == 0)
        rest /= d;
    }
  }
  if (rest > 1)
    exponents.push_back((q - 1) / rest);

  // An element is primitive when none of these powers is 1. For size 7 the exponents are 3 and 2:
  // 2^3 gives 1 and rules out 2, while 3 gives 6 and 2 and is returned.
  for (int d = 2; d <= q - 1; ++d) {
    // Fourteen repeated squarings cover every exponent, since q - 1 is below 2^14.
    int squares[14];
    squares[0] = d;
    for (int j = 1; j < 14; ++j)
      squares[j] = MultiplyDirect(squares[j - 1], squares[j - 1]);
    bool primitive = true;
    for (int e : exponents) {
      int power = 1;
      for (int j = 0; j < 14; ++j)
        if (e & (1 << j))
          power = MultiplyDirect(power, squares[j]);
      if (power == 1) {
        primitive = false;
        break;
      }
    }
    if (primitive)
      return d;
  }
  return 0;
}

int clsFiniteField::Add(int a, int b) const {
  if (isBinary())
    return a ^ b;
  if (size_ == 2)
    return (a + b) % 2;
  const int s = a + b;
  return s >= size_ ? s - size_ : s;
}

int clsFiniteField::Negate(int a) const {
  if (isBinary() || a == 0)
    return a;
  return size_ - a;
}

int clsFiniteField::Subtract(int a, int b) const {
  if (isBinary())
    return a ^ b;
  const int d = a - b;
  return d < 0 ? d + size_ : d;
}

int clsFiniteField::Multiply(int a, int b) const {
  if (a == 0 || b == 0)
    return 0;
  // Each logarithm is at most size - 2, so one subtraction brings the sum back into range. In size
  // 7 with generator 3, 5 * 4 has logarithms 5 + 4 = 9, reduced to 3, giving 6.
  int s = log_[a] + log_[b];
  if (s >= size_ - 1)
    s -= size_ - 1;
  return antilog_[s];
}

int clsFiniteField::MultiplyDirect(int a, int b) const {
  if (a == 0 || b == 0)
    return 0;
  if (size_ == 2)
    return 1;
  if (!isBinary())
    return static_cast<int>(static_cast<long long>(a) * b % size_);
  int result = 0;
  while (b != 0) {
    if (b & 1)
      result ^= a;
    b >>= 1;
    a <<= 1;
    // Reduces as soon as a reaches the size bit; the mask clears that bit whether or not the
    // polynomial includes it. With size 256 and polynomial 285, doubling 128 gives 29.
    if (a & size_)
      a = (a ^ polynomial_) & (size_ - 1);
  }
  return result;
}

int clsFiniteField::Inverse(int a) const {
  if (a == 0)
    return 0;
  return antilog_[size_ - 1 - log_[a]];
}

int clsFiniteField::InverseEuclid(int a) const {
  if (a == 0 || isBinary())
    return 0;
  if (size_ == 2)
    return 1;
  // Each step keeps t * a equal to r modulo the size, so t is the inverse once r is 1. For 3 in
  // size 7, t ends at -2 and is lifted to 5.
  long long t = 0, newT = 1, r = size_, newR = a;
  while (newR != 0) {
    const long long quotient = r / newR;
    const long long nt = t - quotient * newT;
    t = newT;
    newT = nt;
    const long long nr = r - quotient * newR;
    r = newR;
    newR = nr;
  }
  t %= size_;
  if (t < 0)
    t += size_;
  return static_cast<int>(t);
}

int clsFiniteField::Divide(int a, int b) const {
  // A zero divisor yields 0 instead of an error, so the caller has to rule it out.
  if (a == 0 || b == 0)
    return 0;
  int d = log_[a] - log_[b];
  if (d < 0)
    d += size_ - 1;
  return antilog_[d];
}

int clsFiniteField::DivideEuclid(int a, int b) const {
  if (a == 0 || b == 0 || isBinary())
    return 0;
  if (size_ == 2)
    return 1;
  return static_cast<int>(static_cast<long long>(a) * InverseEuclid(b) % size_);
}

int clsFiniteField::Power(int k) const {
  // The remainder keeps the sign of k, so negative exponents are lifted: in size 7, k = -1 becomes
  // 5.
  int r = k % (size_ - 1);
  if (r < 0)
    r += size_ - 1;
  return antilog_[r];
}

} // namespace tq
