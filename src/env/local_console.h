#pragma once
// The SysOp's terminal as a view of the LocalScreen model. Headless when there is no
// terminal: the model is still kept, nothing is drawn.
namespace zendaro {

class LocalConsole {
 public:
  virtual ~LocalConsole() = default;
  // Takes over the terminal to show the local screen and read the SysOp's keys; false when
  // there is no terminal to take (the door then runs headless).
  virtual bool Start() = 0;
  // Repaints what changed in the model since the last call; cheap when nothing changed.
  virtual void Present() = 0;
  // Gives the terminal back for a while (the SysOp's shell) and takes it again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Restores the terminal for good. Safe to call more than once.
  virtual void Stop() = 0;
};

}  // namespace zendaro
