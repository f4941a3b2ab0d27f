/*
 * Reads and writes archives through libarchive. Each reader owns one library handle that is opened
 * once, from a file or from memory, and then walked with Next and Read in turn. Every call into
 * the library runs inside a UTF-8 locale scope, so member names convert whole. Library failures
 * become EArchiveError carrying the library's own message, trimmed. WriteArchive builds an archive
 * in one pass from a list of members, setting each entry's type, link target and size before
 * writing its data.
 */
#include "platform/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

namespace platform {

namespace {

// The archive library turns names it knows to be UTF-8 or UTF-16 into the thread's
// locale; in the C locale it would make '?' of every letter beyond ASCII. Within this
// scope the thread's locale is UTF-8, so those names arrive whole, and names in a code
// page arrive as their own bytes.
class TUtf8LocaleScope {
 public:
  // If the C.UTF-8 locale cannot be made, utf8_ stays null and the thread keeps its own locale;
  // the destructor then does nothing.
  TUtf8LocaleScope() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (utf8_) previous_ = uselocale(utf8_);
  }
  ~TUtf8LocaleScope() {
    if (!utf8_) return;
    uselocale(previous_);
    freelocale(utf8_);
  }
  // Not copyable: two copies would both restore the thread's locale and both free the same locale
  // object.
  TUtf8LocaleScope(const TUtf8LocaleScope&) = delete;
  TUtf8LocaleScope& operator=(const TUtf8LocaleScope&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

// Returns the library's last message for the handle, or the fallback when there is none or it is
// empty. Trailing newlines and spaces are cut so the text fits at the end of a one-line error.
std::string LibraryError(archive* handle, const char* fallback) {
  const char* message = archive_error_string(handle);
  std::string text = message && *message ? message : fallback;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();  // some end in a newline
  return text;
}

// A hard link is tested before the file type, since the writer below stores hard links with the
// regular file type. Sockets, devices and pipes all come out as Other.
ArchiveEntryKind KindOf(archive_entry* entry) {
  if (archive_entry_hardlink(entry)) return ArchiveEntryKind::HardLink;
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG: return ArchiveEntryKind::File;
    case AE_IFDIR: return ArchiveEntryKind::Folder;
    case AE_IFLNK: return ArchiveEntryKind::SymbolicLink;
    default: return ArchiveEntryKind::Other;
  }
}

struct TArchiveFree {
  void operator()(archive* handle) const { archive_read_free(handle); }
};

class TLibArchiveReader final : public ArchiveReader {
 public:
  // Turns on every compression filter and archive format the library has, so one reader opens any
  // of them. The handle is freed by TArchiveFree even when opening later throws.
  TLibArchiveReader() : handle_(archive_read_new()) {
    if (!handle_) throw EArchiveError("the archive cannot be read: out of memory");
    archive_read_support_filter_all(handle_.get());
    archive_read_support_format_all(handle_.get());
  }

  void OpenFile(const std::string& path) {
    TUtf8LocaleScope locale;
    // kBlockSize is how many bytes the library reads from the file at a time.
    Check(archive_read_open_filename(handle_.get(), path.c_str(), kBlockSize), "the archive cannot be read");
  }

  void OpenMemory(std::span<const uint8_t> bytes) {
    TUtf8LocaleScope locale;
    // The library reads straight from the caller's bytes, so they must outlive the reader.
    Check(archive_read_open_memory(handle_.get(), bytes.data(), bytes.size()), "the archive cannot be read");
  }

  std::optional<ArchiveEntry> Next() override {
    TUtf8LocaleScope locale;
    archive_entry* entry = nullptr;
    const int result = archive_read_next_header(handle_.get(), &entry);
    // Only the end of the archive returns nothing; results below the warning level throw.
    if (result == ARCHIVE_EOF) return std::nullopt;
    // A warning (a name that did not convert, an unknown extra field) still gives an
    // entry; the name is then checked like any other.
    if (result < ARCHIVE_WARN || !entry) Check(result, "the archive is damaged");
    ArchiveEntry out;
    const char* name = archive_entry_pathname(entry);
    out.rawName = name ? name : "";
    out.kind = KindOf(entry);
    // Left empty when the header gives no size, so a caller can tell an unknown size from a size
    // of 0.
    if (archive_entry_size_is_set(entry)) out.declaredSize = archive_entry_size(entry);
    return out;
  }

  size_t Read(std::span<uint8_t> buffer) override {
    TUtf8LocaleScope locale;
    // Reads from the member the last Next opened: 0 means its end, a negative value an error.
    const la_ssize_t got = archive_read_data(handle_.get(), buffer.data(), buffer.size());
    if (got < 0) {
      throw EArchiveError("the archive is damaged or cut short: " +
                          LibraryError(handle_.get(), "its data cannot be read"));
    }
    return static_cast<size_t>(got);
  }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  // Results at or above ARCHIVE_WARN (success and warnings) pass. Anything lower throws, with the
  // library's message appended to `what`.
  void Check(int result, const std::string& what) {
    if (result >= ARCHIVE_WARN) return;
    throw EArchiveError(what + ": " + LibraryError(handle_.get(), "unknown error"));
  }

  std::unique_ptr<archive, TArchiveFree> handle_;
};

struct TArchiveWriteFree {
  void operator()(archive* handle) const { archive_write_free(handle); }
};
struct TEntryFree {
  void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

}  // namespace

std::unique_ptr<ArchiveReader> OpenArchiveFile(const std::string& path) {
  auto reader = std::make_unique<TLibArchiveReader>();
  reader->OpenFile(path);
  return reader;
}

std::unique_ptr<ArchiveReader> OpenArchiveMemory(std::span<const uint8_t> bytes) {
  auto reader = std::make_unique<TLibArchiveReader>();
  reader->OpenMemory(bytes);
  return reader;
}

void WriteArchive(const std::string& path, std::span<const ArchiveMember> members, ArchiveFormat format,
                  bool utf8Names) {
  // In the C locale the library stores names as given and leaves the UTF-8 flag off; in a
  // UTF-8 locale it sets the flag on every name beyond ASCII.
  std::optional<TUtf8LocaleScope> locale;
  // 7z stores names as UTF-16, converted from the UTF-8 given here, so it takes the UTF-8 scope
  // even when utf8Names is false.
  if (utf8Names || format == ArchiveFormat::SevenZip) locale.emplace();
  std::unique_ptr<archive, TArchiveWriteFree> handle(archive_write_new());
  if (!handle) throw EArchiveError("the archive cannot be written: out of memory");
  // The archive's path becomes the error text when the library gives no message.
  auto check = [&](int result) {
    if (result < ARCHIVE_WARN) throw EArchiveError("the archive cannot be written: " + LibraryError(handle.get(), path.c_str()));
  };
  switch (format) {
    case ArchiveFormat::Zip: check(archive_write_set_format_zip(handle.get())); break;
    case ArchiveFormat::SevenZip: check(archive_write_set_format_7zip(handle.get())); break;
    case ArchiveFormat::Tar: check(archive_write_set_format_pax_restricted(handle.get())); break;
  }
  check(archive_write_open_filename(handle.get(), path.c_str()));
  for (const ArchiveMember& member : members) {
    // Each entry is freed when its loop turn ends, after its header has been written.
    std::unique_ptr<archive_entry, TEntryFree> entry(archive_entry_new());
    archive_entry_copy_pathname(entry.get(), member.rawName.c_str());
    // Every member gets permissions 0644, whatever its kind.
    archive_entry_set_perm(entry.get(), 0644);
    switch (member.kind) {
      case ArchiveEntryKind::Folder: archive_entry_set_filetype(entry.get(), AE_IFDIR); break;
      case ArchiveEntryKind::SymbolicLink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_copy_symlink(entry.get(), member.linkTarget.c_str());
        break;
      case ArchiveEntryKind::HardLink:
        // A hard link is written as a regular file whose hardlink field names the target; KindOf
        // reads it back as HardLink.
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_copy_hardlink(entry.get(), member.linkTarget.c_str());
        break;
      // Other kinds are stored as named pipes.
      case ArchiveEntryKind::Other: archive_entry_set_filetype(entry.get(), AE_IFIFO); break;
      case ArchiveEntryKind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // Only files get a size, and it must be in the header before the data follows.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.data.size()));
        break;
    }
    check(archive_write_header(handle.get(), entry.get()));
    // Empty files and all non-file members write a header only.
    if (member.kind == ArchiveEntryKind::File && !member.data.empty()) {
      if (archive_write_data(handle.get(), member.data.data(), member.data.size()) < 0) check(ARCHIVE_FATAL);
    }
  }
  // Closing finishes the archive, and a failure there throws too. The handle is freed either way.
  check(archive_write_close(handle.get()));
}

}  // namespace platform
