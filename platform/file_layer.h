// The file layer's state, owned by the program's main: the listings of recently used folders, the
// folder held open for probes, the file made ahead and the folders already swept of leftovers.
#pragma once
#include <memory>

namespace platform {
class Workers;
}

namespace dosfs {

// While one lives, the dosfs functions keep their state in it and hand work to its workers. One
// made while another lives stands in for it until it goes (a test, or one input of a fuzz target,
// within the process's own), so nothing outlives its owner and nothing needs resetting.
class FileLayer {
 public:
  explicit FileLayer(platform::Workers& workers);
  ~FileLayer();  // a file made ahead and not asked for is removed
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;

  // The one in use: the last made of those that live. Only the program's own thread asks.
  static FileLayer& Current();
  platform::Workers& workers() const { return workers_; }

  struct State;  // kept where the file layer is made
  State& state() { return *state_; }

 private:
  platform::Workers& workers_;
  std::unique_ptr<State> state_;
  FileLayer* previous_;
};

}  // namespace dosfs
