#pragma once
// Exponential and power with the clamped exponent the algorithm's formulas are
// written for, and the checked logarithm and division that stand where a
// floating-point exception would end a step: a non-positive logarithm, a zero
// denominator or a non-finite result throws, so the step's own handler runs.
#include <cmath>
#include <stdexcept>

namespace kv::algo {

// e^x with x limited to -38..38.
inline double ExpClamped(double x) {
  if (std::isnan(x)) throw std::domain_error("Invalid floating point operation");
  if (x > 38) x = 38;
  if (x < -38) x = -38;
  return std::exp(x);
}

// base^exponent as e^(exponent * ln base); 0 when base <= 0; the product is
// capped at 38 and a product below -38 gives 0.
inline double PowerClamped(double base, double exponent) {
  if (std::isnan(base) || std::isnan(exponent)) throw std::domain_error("Invalid floating point operation");
  if (base <= 0) return 0;
  double p = exponent * std::log(base);
  if (p > 38) p = 38;
  if (p < -38) return 0;
  return std::exp(p);
}

// X / (X + Y).
inline double Proportion(double x, double y) {
  const double d = x + y;
  if (d == 0) throw std::domain_error("Floating point division by zero");
  return x / d;
}

inline double Ln(double x) {
  if (!(x > 0) || std::isinf(x)) throw std::domain_error("Invalid floating point operation");
  return std::log(x);
}

inline double Div(double a, double b) {
  if (b == 0) throw std::domain_error("Floating point division by zero");
  const double r = a / b;
  if (!std::isfinite(r)) throw std::overflow_error("Floating point overflow");
  return r;
}

inline double Finite(double x) {
  if (!std::isfinite(x)) throw std::overflow_error("Floating point overflow");
  return x;
}

inline double Limit(double x, double lo, double hi) {
  if (std::isnan(x)) throw std::domain_error("Invalid floating point operation");
  return x < lo ? lo : (x > hi ? hi : x);
}

}  // namespace kv::algo
