#pragma once
// Things a hostile or careless user can leave at a name the player opens: a named pipe
// (opening it for reading waits for a writer), a link to an endless device, a folder,
// and a file far larger than anything of its kind.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

enum class TSpecialFile { NamedPipe, LinkToDevice, Folder, HugeFile };

struct TSpecialFileCase {
  TSpecialFile kind;
  const char* name;
};
inline constexpr TSpecialFileCase kSpecialFiles[] = {{TSpecialFile::NamedPipe, "a named pipe"},
                                                     {TSpecialFile::LinkToDevice, "a link to /dev/zero"},
                                                     {TSpecialFile::Folder, "a folder"},
                                                     {TSpecialFile::HugeFile, "a 5 GiB file"}};

// Replaces whatever is at `path` with the special file; the huge file is sparse, so it
// takes no room on the disk.
inline void MakeSpecialFile(TSpecialFile kind, const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  fs::remove_all(path);
  switch (kind) {
    case TSpecialFile::NamedPipe:
      if (std::system(("mkfifo '" + path.string() + "'").c_str()) != 0) throw std::runtime_error("mkfifo failed");
      break;
    case TSpecialFile::LinkToDevice: fs::create_symlink("/dev/zero", path); break;
    case TSpecialFile::Folder: fs::create_directory(path); break;
    case TSpecialFile::HugeFile: {
      { std::FILE* f = std::fopen(path.string().c_str(), "wb"); if (f) std::fclose(f); }
      fs::resize_file(path, uintmax_t{5} << 30);
      break;
    }
  }
}
