#pragma once

#include <vector>

namespace tq {

// Arithmetic in a finite field GF(q) through logarithm tables: a prime field,
// or GF(2^m) given by its reduction polynomial. The QR encoder uses GF(256).
class clsFiniteField {
public:
  static constexpr int MaxSize = 16384;

  clsFiniteField();

  // Sets the field up; a generator of 0 asks for the smallest primitive
  // element. False (and nothing changed) for a size outside 2 ... 16384 or a
  // power of two without a polynomial.
  bool InitField(int size, int polynomial, int generator);
  // Smallest primitive element of the field set up so far, 0 when none.
  int FindPrimitive() const;

  int Add(int a, int b) const;
  int Negate(int a) const;
  int Subtract(int a, int b) const;
  int Multiply(int a, int b) const;       // through the tables
  int MultiplyDirect(int a, int b) const; // without tables: builds them
  int Inverse(int a) const;
  int InverseEuclid(int a) const;
  int Divide(int a, int b) const;
  int DivideEuclid(int a, int b) const;
  int Log(int a) const { return log_[a]; }
  int Antilog(int k) const { return antilog_[k]; }
  int Power(int k) const;

  int Size() const { return size_; }
  int Polynomial() const { return polynomial_; }
  int Generator() const { return generator_; }

private:
  bool isBinary() const { return size_ > 2 && (size_ & (size_ - 1)) == 0; }
  void buildTables();

  int size_ = 0;
  int polynomial_ = 0;
  int generator_ = 0;
  std::vector<int> log_;
  std::vector<int> antilog_;
};

} // namespace tq
