/*
 * Probes the keyboard once per grid size and keeps the graphs; Fill then copies one and places a
 * line's characters on it.
 */
#include "LayoutGrids.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "CostError.h"

namespace {
// A private file for the probes, removed however the probing ends.
class TProbeFile {
 public:
  // mkstemp replaces the X's in path_ and creates the file; the descriptor is closed at once
  // because the file is later written and read by its path.
  TProbeFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/fivekeys-cost-XXXXXX";
    int fd = mkstemp(path_.data());
    if (fd < 0) throw CostError("cannot make a temporary layouts file in " + path_, 1);
    close(fd);
  }
  ~TProbeFile() { unlink(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
}  // namespace

LayoutGrids::LayoutGrids(const SearchSettings& s) {
  TProbeFile probe;
  for (int cols = s.minCols; cols <= s.maxCols; ++cols)
    for (int length = static_cast<int>(KeyLineSymbols().size()); length <= s.maxKeys; ++length) {
      // Spaces stand in for the characters, since only the size matters here. The temporary stream
      // closes at the end of the statement, so the text is on file before the probe reads it.
      std::ofstream(probe.Path(), std::ios::binary) << KeyLineFile(KeyLine{AnsiString(length, ' '), cols}, s.with);
      std::string error;
      KeyboardGraph k = ProbeKeyboard(probe.Path(), error);
      if (!error.empty()) throw CostError("a searched layout does not build: " + error, 1);
      graphs_[{cols, length}] = k.layouts[0];
      frameWidth = k.frameWidth;
      frameHeight = k.frameHeight;
    }
}

// A size outside the settings' bounds makes at() throw.
void LayoutGrids::Fill(const KeyLine& c, LayoutGraph& g) const {
  g = graphs_.at({c.cols, static_cast<int>(c.keys.size())});
  // The copied graph still lists the probe's characters.
  for (auto& keys : g.charKeys) keys.clear();
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    g.keys[i].ch = static_cast<unsigned char>(c.keys[i]);
    g.charKeys[static_cast<unsigned char>(c.keys[i])].push_back(static_cast<std::int16_t>(i));
  }
}
