#pragma once
// A small JSON reader for the files our tools write and people then edit: the whole
// text becomes a tree of values. Objects keep their members in the order written.
// Input that is not JSON, nested deeper than kMaxJsonDepth or larger than
// kMaxJsonBytes raises EGameError with a one-line message naming the line and column.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Error.h"

inline constexpr int kMaxJsonDepth = 64;
// A dumped map of 500 by 500 tiles is a few megabytes; nothing we write comes near this.
inline constexpr size_t kMaxJsonBytes = size_t{256} << 20;

enum class TJsonKind : uint8_t { Null, Bool, Number, String, Array, Object };

struct TJsonMember;

struct TJsonValue {
  TJsonKind Kind = TJsonKind::Null;
  bool Bool = false;
  // A string's UTF-8 text, or a number as written (so integers keep every digit).
  std::string Text;
  std::vector<TJsonValue> Items;
  std::vector<TJsonMember> Members;
  int32_t Line = 0;  // where the value begins, for messages

  bool IsNumber() const { return Kind == TJsonKind::Number; }
  bool IsString() const { return Kind == TJsonKind::String; }
  bool IsArray() const { return Kind == TJsonKind::Array; }
  bool IsObject() const { return Kind == TJsonKind::Object; }
  // The member's value, or null when the object has none (or this is no object).
  const TJsonValue* Find(std::string_view key) const;
  // A number written as an integer that fits 64 bits; empty otherwise.
  std::optional<int64_t> Integer() const;
  // Any number as a double; empty for a value that is no number.
  std::optional<double> Real() const;
};

struct TJsonMember {
  std::string Key;
  TJsonValue Value;
};

TJsonValue ParseJson(std::string_view text);

// "object", "array", "number"... for messages.
const char* JsonKindName(TJsonKind kind);
