#pragma once
// Small helpers for tests that spell out chunk bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/Catalog.h"
#include "files/LcfStream.h"

using TByteVector = std::vector<uint8_t>;

// Bytes from a mix of byte lists and text: Join(TByteVector{0x01, 0x05}, "(OFF)").
inline void AppendPiece(TByteVector& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
inline void AppendPiece(TByteVector& out, const TByteVector& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

template <class... TPieces>
TByteVector Join(const TPieces&... pieces) {
  TByteVector out;
  (AppendPiece(out, pieces), ...);
  return out;
}

inline TByteVector SaveBytes(TStreamable& object) {
  TMemoryStream stream;
  object.SaveToStream(stream);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The bytes a writer puts into a stream: Written([&](TStream& s) { db.SaveToStream(s); }).
template <class TWrite>
TByteVector Written(TWrite&& write) {
  TMemoryStream stream;
  write(stream);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The indexes of a table's elements, in the table's order.
inline std::vector<int32_t> Indexes(const TCatalog& list) {
  std::vector<int32_t> indexes;
  for (const auto& item : list.Items()) indexes.push_back(item->Index);
  return indexes;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline void LoadBytes(TStreamable& object, const TByteVector& bytes) {
  TMemoryStream stream(bytes);
  object.LoadFromStream(stream);
}

// A read-only stream that holds one byte at a time in its window, as a file's buffer
// does at its edge: no chunk lies whole in the window, and readers take the way they
// use for chunks that straddle a buffer.
class TByteAtATimeStream final : public TStream {
 public:
  explicit TByteAtATimeStream(TByteVector bytes) : bytes_(std::move(bytes)) { ShowAt(0); }
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

 protected:
  bool Refill() override {
    if (Position() >= Size()) return false;
    ShowAt(Position());
    return true;
  }
  void WriteOverflow(const uint8_t*, int64_t) override { throw EGameError(kStreamWriteErrorMessage); }
  void Seek(int64_t position) override { ShowAt(position); }

 private:
  void ShowAt(int64_t position) {
    basePos_ = position;
    base_ = cur_ = writeEnd_ = bytes_.data() + position;
    dataEnd_ = base_ + (position < Size() ? 1 : 0);
    UpdateReadEnd();
  }

  TByteVector bytes_;
};

inline void LoadBytesByteAtATime(TStreamable& object, const TByteVector& bytes) {
  TByteAtATimeStream stream(bytes);
  object.LoadFromStream(stream);
}
