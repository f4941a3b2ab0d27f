#include "files/ChunkTree.h"

#include <optional>

#include "platform/TextCodec.h"

namespace {

using TBytes = std::span<const uint8_t>;

// The chunk id and body of one chunk found by a shallow scan.
struct TRawChunk {
  int32_t Id;
  TBytes Body;
};

struct TRawEntry {
  int32_t Index;
  std::vector<TRawChunk> Chunks;
};

// Reads numbers and spans from bytes without throwing: guessing tries shapes that do
// not fit all the time.
class TCursor {
 public:
  explicit TCursor(TBytes bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ == bytes_.size(); }
  size_t Position() const { return pos_; }
  TBytes Rest() const { return bytes_.subspan(pos_); }

  // Mirrors ReadNumber: a value beyond 32 bits, or one running off the end, fails.
  std::optional<int32_t> Number() {
    uint32_t value = 0;
    while (pos_ < bytes_.size()) {
      const uint8_t byte = bytes_[pos_++];
      if (value > 0x01FFFFFFu) return std::nullopt;
      value = (value << 7) | (byte & 0x7Fu);
      if (!(byte & 0x80u)) return static_cast<int32_t>(value);
    }
    return std::nullopt;
  }

  std::optional<TBytes> Span(int32_t length) {
    if (length < 0 || static_cast<size_t>(length) > bytes_.size() - pos_) return std::nullopt;
    const TBytes span = bytes_.subspan(pos_, static_cast<size_t>(length));
    pos_ += static_cast<size_t>(length);
    return span;
  }

 private:
  TBytes bytes_;
  size_t pos_ = 0;
};

std::optional<TRawChunk> NextChunk(TCursor& cursor, int32_t id) {
  const auto length = cursor.Number();
  if (!length) return std::nullopt;
  const auto body = cursor.Span(*length);
  if (!body) return std::nullopt;
  return TRawChunk{id, *body};
}

// Chunks up to a closing 0; with `untilEnd`, running out of bytes also ends them.
// Shallow: bodies are not looked into, so each byte is scanned once per nesting level.
std::optional<std::vector<TRawChunk>> ScanChunks(TCursor& cursor, bool untilEnd) {
  std::vector<TRawChunk> chunks;
  for (;;) {
    if (untilEnd && cursor.AtEnd()) return chunks;
    const auto id = cursor.Number();
    if (!id) return std::nullopt;
    if (*id == 0) return chunks;
    const auto chunk = NextChunk(cursor, *id);
    if (!chunk) return std::nullopt;
    chunks.push_back(*chunk);
  }
}

std::optional<std::vector<TRawEntry>> ScanList(TCursor& cursor) {
  const auto count = cursor.Number();
  if (!count || *count < 0) return std::nullopt;
  std::vector<TRawEntry> entries;
  for (int32_t i = 0; i < *count; ++i) {
    // Each entry takes two bytes at least; stop a hostile count early.
    if (cursor.Rest().size() < 2) return std::nullopt;
    const auto index = cursor.Number();
    if (!index) return std::nullopt;
    auto chunks = ScanChunks(cursor, false);
    if (!chunks) return std::nullopt;
    entries.push_back({*index, std::move(*chunks)});
  }
  return entries;
}

std::optional<std::vector<TRawChunk>> WholeRecord(TBytes body) {
  TCursor cursor(body);
  auto chunks = ScanChunks(cursor, false);
  if (!chunks || !cursor.AtEnd()) return std::nullopt;
  return chunks;
}

std::optional<std::vector<TRawEntry>> WholeList(TBytes body) {
  TCursor cursor(body);
  auto entries = ScanList(cursor);
  if (!entries || !cursor.AtEnd()) return std::nullopt;
  return entries;
}

std::optional<int32_t> WholeNumber(TBytes body) {
  if (body.empty() || body.size() > 5) return std::nullopt;
  TCursor cursor(body);
  const auto value = cursor.Number();
  if (!value || !cursor.AtEnd()) return std::nullopt;
  return value;
}

class TTreeBuilder {
 public:
  std::vector<TChunkNode> Nodes(const std::vector<TRawChunk>& chunks, const TChunkSchema* schema, int depth) {
    std::vector<TChunkNode> nodes;
    nodes.reserve(chunks.size());
    for (const auto& chunk : chunks) nodes.push_back(Node(chunk, schema, depth));
    return nodes;
  }

  std::vector<TListEntry> Entries(const std::vector<TRawEntry>& raw, const TChunkSchema* schema, int depth) {
    std::vector<TListEntry> entries;
    entries.reserve(raw.size());
    for (const auto& entry : raw) entries.push_back({entry.Index, Nodes(entry.Chunks, schema, depth)});
    return entries;
  }

 private:
  TChunkNode Node(const TRawChunk& chunk, const TChunkSchema* schema, int depth) {
    TChunkNode node;
    node.Id = chunk.Id;
    node.Body = chunk.Body;
    const TVarKind kind = schema ? schema->FieldKind(chunk.Id) : vdNone;
    if (schema) node.Name = schema->FieldName(chunk.Id);
    const TChunkSchema* nested = schema ? schema->Nested(chunk.Id) : nullptr;
    switch (kind) {
      case vdInteger: TakeNumber(node); break;
      case vdString: node.Shape = TBodyShape::Text; break;
      case vdFixed:
      case vdBlock:
      case vdByte:
      case vdReal: node.Shape = TBodyShape::Bytes; break;
      case vdRecord:
      case vdList: TakeNested(node, nested, depth); break;
      case vdNone: Guess(node, depth); break;
    }
    return node;
  }

  bool TakeNumber(TChunkNode& node) {
    const auto number = WholeNumber(node.Body);
    if (!number) return false;
    node.Shape = TBodyShape::Number;
    node.Number = *number;
    return true;
  }

  // Either sort of nested body may sit under either kind, so both are tried.
  bool TakeNested(TChunkNode& node, const TChunkSchema* nested, int depth) {
    if (depth >= TStream::kMaxNesting) return false;
    if (auto chunks = WholeRecord(node.Body)) {
      node.Shape = TBodyShape::Record;
      node.Chunks = Nodes(*chunks, nested, depth + 1);
      return true;
    }
    if (auto entries = WholeList(node.Body)) {
      node.Shape = TBodyShape::List;
      node.Entries = Entries(*entries, nested, depth + 1);
      return true;
    }
    return false;
  }

  void Guess(TChunkNode& node, int depth) {
    if (TakeNumber(node) || TakeNested(node, nullptr, depth)) return;
    node.Shape = LooksLikeText(node.Body) ? TBodyShape::Text : TBodyShape::Bytes;
  }
};

std::string ReadMagicIfAny(TCursor& cursor) {
  // A magic is a short counted name; anything else is taken as no magic at all.
  constexpr int32_t kLongestMagic = 64;
  TCursor probe = cursor;
  const auto length = probe.Number();
  if (!length || *length <= 0 || *length > kLongestMagic) return {};
  const auto text = probe.Span(*length);
  if (!text || !LooksLikeText(*text)) return {};
  cursor = probe;
  return std::string(text->begin(), text->end());
}

}  // namespace

bool LooksLikeText(std::span<const uint8_t> bytes) {
  for (const uint8_t byte : bytes) {
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return platform::DecodeGameTextExact(text).has_value();
}

TChunkFile ParseChunkFile(std::span<const uint8_t> bytes, const TChunkSchema* schema) {
  TChunkFile file;
  TCursor cursor(bytes);
  file.Magic = ReadMagicIfAny(cursor);
  TTreeBuilder builder;
  // Databases and saves run chunks to the end of the file; a map closes them with a 0.
  TCursor chunkCursor = cursor;
  if (auto chunks = ScanChunks(chunkCursor, true); chunks && chunkCursor.AtEnd()) {
    file.Chunks = builder.Nodes(*chunks, schema, 0);
    return file;
  }
  // The map tree is a list followed by parts of its own.
  TCursor listCursor = cursor;
  if (auto entries = ScanList(listCursor)) {
    file.IsList = true;
    file.Entries = builder.Entries(*entries, schema, 0);
    file.Rest = listCursor.Rest();
    return file;
  }
  file.Rest = cursor.Rest();
  return file;
}
