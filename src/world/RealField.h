#pragma once
// A row of a record table for a double field: described by hand, since the row table
// binds only integers, flags and texts; the record's Clear sets the default itself.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "files/LD_Fields.h"

// The default is a whole number: not every compiler takes a double as a template argument.
template <class R, auto Member, int Default>
TFieldRow<R> RealRow(int32_t id, const char* name) {
  return TFieldRows<R>::Custom(id, name, [](R& record, TCatalogVarData& var, bool) {
    var.SetReal(&(record.*Member), static_cast<double>(Default));
  });
}

// The range of values a script can give: a save the game wrote never holds more, so
// holding a read value to it changes nothing in a sound save.
inline constexpr double kScriptValueMin = -2147483648.0;
inline constexpr double kScriptValueMax = 2147483647.0;

// A script's value rounded to a whole number, held to that range.
inline int32_t RoundedScriptValue(double value) {
  return static_cast<int32_t>(std::clamp(std::round(value), kScriptValueMin, kScriptValueMax));
}

// A damaged save may hold NaN or infinity in a double: such a value becomes `fallback`,
// and any other is held to the given range.
inline double FiniteIn(double value, double low, double high, double fallback) {
  if (!std::isfinite(value)) return fallback;
  return value < low ? low : (value > high ? high : value);
}
