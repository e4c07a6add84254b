#pragma once
// Files opened with the app from the system, read for the page: only local
// files, and only regular ones, so that nothing waits on a network share, a
// pipe or a device. Every size is bounded: a file above kFileApertoMax is not
// read at all, and every page call carries at most kGruppoFileMax bytes of
// files (as Base64, a third more): small files share a call, a larger one
// goes in pieces of that size, so neither the host nor the page ever holds a
// whole batch, and handing a call over (which holds the window while WebKit
// copies its text) stays short. The shell runs the reading off the main
// thread; nothing here touches GTK or WebKit.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quibra {

// The largest file handed to the page. Its Base64 text (a third larger, about
// 1.4 GB) must fit in one script string, which WebKit caps at 2^31 - 1
// characters, and its bytes in the PDF engine's memory, which WebAssembly caps
// at 2 GiB together with everything the engine builds from them.
inline constexpr std::uint64_t kFileApertoMax = std::uint64_t{1} << 30;
// File bytes per page call: about 80 ms of the window's time for WebKit to
// take in. Smaller files share a call up to this much; a larger one goes
// alone, in pieces of this size. A multiple of 3, so that the pieces' Base64
// texts join into the file's.
inline constexpr std::uint64_t kGruppoFileMax = std::uint64_t{6} << 20;

struct FileDaAprire {
  std::string percorso;  // local path
  std::string nome;      // last component, as the file system has it
};

// False for a file: URI that names another machine (a host other than
// "localhost"), or that is not a valid file: URI; true for anything else,
// a plain path included. GIO itself would read the path here whatever the host.
[[nodiscard]] bool hostLocale(const std::string& uri);

// The local files among the URIs, in order (main thread: no I/O). Only a
// file: URI with no host or "localhost", or one that GIO sees as native
// through a local mount, has a local path; anything else is left out.
std::vector<FileDaAprire> fileLocali(const std::vector<std::string>& uris);

// One file for the page: the name in valid UTF-8 (bytes that are not UTF-8
// become U+FFFD) and the content in standard Base64.
struct VoceFile {
  std::string nome;
  std::string b64;
};

// A file larger than one call, read piece by piece. Blocking: call pezzo()
// on a worker thread, one call at a time.
class FileAPezzi {
 public:
  FileAPezzi(int fd, std::string nome, std::uint64_t maxFile, std::uint64_t pezzo);
  ~FileAPezzi();
  FileAPezzi(const FileAPezzi&) = delete;
  FileAPezzi& operator=(const FileAPezzi&) = delete;

  const std::string& nome() const { return nome_; }
  // The next piece's Base64 text: every piece but the last holds exactly
  // `pezzo` bytes; after the last (which may be empty) fine() is true.
  // False after a read error (fallito()) or once the file has grown above
  // the bound (troppoGrande()): what was handed over is to be dropped.
  [[nodiscard]] bool pezzo(std::string& b64);
  [[nodiscard]] bool fine() const { return fine_; }
  [[nodiscard]] bool fallito() const { return fallito_; }
  [[nodiscard]] bool troppoGrande() const { return troppoGrande_; }

 private:
  int fd_;
  std::string nome_;
  std::uint64_t maxFile_;
  std::uint64_t pezzo_;
  std::uint64_t letti_ = 0;
  bool fine_ = false, fallito_ = false, troppoGrande_ = false;
};

// What one page call carries, and the files of the batch met meanwhile that
// are too large to be handed over. A large file comes alone, in `grande`,
// with no voci.
struct GruppoFile {
  std::vector<VoceFile> voci;
  std::unique_ptr<FileAPezzi> grande;
  std::vector<std::string> troppoGrandi;  // names, as in VoceFile
};

// Reads a batch group by group, in order. A regular file only: the type is
// checked before the file is opened (a pipe or a device is never opened) and
// again on the open descriptor; the content is read to its end, whatever size
// the file reports. A file already read in this batch (the same file under
// any name) is read once; an unreadable one is skipped. Blocking: call
// prossimo() on a worker thread, one call at a time.
class LettoreFileAperti {
 public:
  explicit LettoreFileAperti(std::vector<FileDaAprire> file, std::uint64_t maxFile = kFileApertoMax,
                             std::uint64_t maxGruppo = kGruppoFileMax);

  [[nodiscard]] bool finito() const { return prossimoFile_ >= file_.size(); }
  // The next group: files in order while their bytes stay within the group
  // bound, or one file above it, to be read in pieces. Neither, when the
  // rest of the batch holds nothing to hand over.
  [[nodiscard]] GruppoFile prossimo();

 private:
  std::vector<FileDaAprire> file_;
  std::size_t prossimoFile_ = 0;
  std::uint64_t maxFile_;
  std::uint64_t maxGruppo_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> letti_;  // device, inode
};

}  // namespace quibra
