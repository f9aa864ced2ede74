/*
 * Computes Reed-Solomon parity by polynomial division over a finite field the caller owns.
 * InitCode must succeed before EncodeBlock, which uses the stored field, lengths and generator
 * polynomial unchecked.
 */
#include "elements/picture_code/codes/reed_solomon.h"

#include "elements/picture_code/codes/finite_field.h"

#include <algorithm>

namespace tq {

clsReedSolomon::clsReedSolomon() : poly_(MaxLength, 0) {}

bool clsReedSolomon::InitCode(int dataLength, int parityLength, clsFiniteField *field, int generator,
                              int firstRoot) {
  if (dataLength + parityLength > MaxLength || dataLength <= 0 || parityLength <= 0 || firstRoot < 0)
    return false;
  if (field)
    field_ = field;
  if (!field_)
    return false;
  int g = generator;
  if (g == 0)
    g = generator_;
  if (g == 0)
    g = field_->Generator();
  if (g == 0)
    return false;

  const clsFiniteField &f = *field_;
  k_ = dataLength;
  n_ = parityLength;
  generator_ = g;
  firstRoot_ = firstRoot;

  int r = 1;
  int base = g;
  for (int e = firstRoot; e > 0; e >>= 1) {
    if (e & 1)
      r = f.Multiply(r, base);
    base = f.Multiply(base, base);
  }
  std::fill(poly_.begin(), poly_.end(), 0);
  poly_[0] = f.Negate(r);
  poly_[1] = 1;
  int v = poly_[0];
  // Multiplies by one factor (x - root) per pass; v is the negated root. Going down in j keeps
  // poly_[j - 1] at its old value until used.
  for (int i = 2; i <= n_; ++i) {
    v = f.Multiply(v, g);
    poly_[i] = 1;
    for (int j = i - 1; j >= 1; --j)
      poly_[j] = f.Add(poly_[j - 1], f.Multiply(poly_[j], v));
    poly_[0] = f.Multiply(poly_[0], v);
  }
  return true;
}

void clsReedSolomon::EncodeBlock(std::vector<int> &block) const {
  const clsFiniteField &f = *field_;
  std::vector<int> work(MaxLength, 0);
  for (int i = 0; i < k_; ++i)
    work[n_ + i] = block[n_ + i];
  // Long division from the highest power. The leading coefficient is 1 and its cancellation is
  // implied, so just the n_ lower terms are subtracted.
  for (int i = k_ - 1; i >= 0; --i) {
    const int c = work[n_ + i];
    for (int j = 0; j < n_; ++j)
      work[i + j] = f.Subtract(work[i + j], f.Multiply(c, poly_[j]));
  }
  for (int j = 0; j < n_; ++j)
    block[j] = f.Negate(work[j]);
}

} // namespace tq
