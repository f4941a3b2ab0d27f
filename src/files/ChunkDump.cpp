/*
 * Writes a parsed chunk file as indented JSON text. The file's magic comes first, then either its
 * list entries or its chunks, then any leftover bytes as hex. Each chunk is shown as its id, its
 * optional name, its body length and its body, formatted by shape; nested records and lists
 * recurse through the same writer. Text passes through DecodeGameText and is then escaped as JSON.
 */
#include "files/ChunkDump.h"

#include <cstdio>

#include "platform/TextCodec.h"

namespace {

class TJsonWriter {
 public:
  // Moves the buffer out, leaving the writer empty, so call it once after File.
  std::string Take() { return std::move(out_); }

  // "magic" is always written first, so each later key is preceded by ",\n" and no trailing comma
  // appears.
  void File(const TChunkFile& file) {
    out_ += "{\n";
    Key(1, "magic");
    String(file.Magic);
    if (file.IsList) {
      out_ += ",\n";
      Key(1, "list");
      Entries(file.Entries, 1);
    } else {
      out_ += ",\n";
      Key(1, "chunks");
      Chunks(file.Chunks, 1);
    }
    if (!file.Rest.empty()) {
      out_ += ",\n";
      Key(1, "rest");
      Hex(file.Rest);
    }
    out_ += "\n}\n";
  }

 private:
  void Indent(int level) { out_.append(static_cast<size_t>(2 * level), ' '); }

  void Key(int level, const char* key) {
    Indent(level);
    out_ += '"';
    out_ += key;
    out_ += "\": ";
  }

  // A JSON array of `items`, one per line one level deeper, each written by `write`.
  template <class TItem, class TWrite>
  void Array(const std::vector<TItem>& items, int level, TWrite&& write) {
    // An empty array stays on the key's line as "[]".
    if (items.empty()) {
      out_ += "[]";
      return;
    }
    out_ += "[\n";
    for (size_t i = 0; i < items.size(); ++i) {
      write(items[i], level + 1);
      // Every element but the last is followed by a comma.
      out_ += i + 1 < items.size() ? ",\n" : "\n";
    }
    Indent(level);
    out_ += ']';
  }

  void Chunks(const std::vector<TChunkNode>& nodes, int level) {
    Array(nodes, level, [this](const TChunkNode& node, int inner) { Chunk(node, inner); });
  }

  void Entries(const std::vector<TListEntry>& entries, int level) {
    Array(entries, level, [this](const TListEntry& entry, int inner) {
      Indent(inner);
      out_ += "{\"index\": " + std::to_string(entry.Index) + ", \"chunks\": ";
      Chunks(entry.Chunks, inner);
      out_ += '}';
    });
  }

  void Chunk(const TChunkNode& node, int level) {
    Indent(level);
    out_ += "{\"id\": " + std::to_string(node.Id);
    if (!node.Name.empty()) {
      out_ += ", \"name\": ";
      String(node.Name);
    }
    // The length is the body's byte count whatever the shape, so a number chunk with a 2-byte body
    // shows "length": 2.
    out_ += ", \"length\": " + std::to_string(node.Body.size()) + ", ";
    switch (node.Shape) {
      case TBodyShape::Number: out_ += "\"number\": " + std::to_string(node.Number); break;
      case TBodyShape::Text:
        out_ += "\"string\": ";
        String(std::string(node.Body.begin(), node.Body.end()));
        break;
      case TBodyShape::Bytes:
        out_ += "\"bytes\": ";
        Hex(node.Body);
        break;
      case TBodyShape::Record:
        out_ += "\"chunks\": ";
        // Passes the same level, because Array already puts the nested chunks one level deeper.
        Chunks(node.Chunks, level);
        break;
      case TBodyShape::List:
        out_ += "\"list\": ";
        Entries(node.Entries, level);
        break;
    }
    out_ += '}';
  }

  void Hex(std::span<const uint8_t> bytes) {
    static const char kDigits[] = "0123456789abcdef";
    out_ += '"';
    for (const uint8_t byte : bytes) {
      // The high nibble comes first, so byte 0xA7 becomes "a7".
      out_ += kDigits[byte >> 4];
      out_ += kDigits[byte & 15];
    }
    out_ += '"';
  }

  void String(const std::string& text) { AppendJsonString(out_, text); }

  std::string out_;
};

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : platform::DecodeGameText(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string ChunkFileToJson(const TChunkFile& file) {
  TJsonWriter writer;
  writer.File(file);
  return writer.Take();
}
