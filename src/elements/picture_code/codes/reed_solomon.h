#pragma once

#include <vector>

namespace tq {

class clsFiniteField;

// Systematic Reed-Solomon encoder. A code word is indexed by the power of x:
// the message sits in entries n ... n + k - 1 (entry n + k - 1 sent first),
// the parity in entries 0 ... n - 1 (entry n - 1 sent first).
class clsReedSolomon {
public:
  static constexpr int MaxLength = 1024;

  clsReedSolomon();

  // Builds the generator polynomial with roots g^b ... g^(b+n-1). A null
  // field keeps the current one; a generator of 0 keeps the previous one, or
  // takes the field's.
  bool InitCode(int dataLength, int parityLength, clsFiniteField *field, int generator, int firstRoot);
  // Fills entries 0 ... n - 1 of block with the parity of entries n ... n + k - 1.
  void EncodeBlock(std::vector<int> &block) const;

  clsFiniteField *Field() const { return field_; }
  void SetField(clsFiniteField *field) { field_ = field; }
  int Generator() const { return generator_; }
  void SetGenerator(int generator) { generator_ = generator; }
  int DataLength() const { return k_; }
  int ParityLength() const { return n_; }
  int FirstRoot() const { return firstRoot_; }
  int GeneratorCoefficient(int i) const { return poly_[i]; }

private:
  clsFiniteField *field_ = nullptr;
  int k_ = 0;
  int n_ = 0;
  int generator_ = 0;
  int firstRoot_ = 0;
  std::vector<int> poly_;
};

} // namespace tq
