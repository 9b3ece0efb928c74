#pragma once
// A small Linux VST3 editor host for the tests: its own X server (Xvfb,
// started once per test process), a top-level window for the editor, a run
// loop that implements Linux::IRunLoop, and the plug frame that hands it out
// and answers resizeView the way hosts do (onSize inside the call).

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vst3/gui.h"
#include "vst3host/HostObjects.h"

struct _XDisplay;

namespace x11test {

// Starts Xvfb on a free display and points DISPLAY at it; false (with the
// reason) when it cannot.
bool StartServer(std::string& error);
void StopServer();

// One X server for a whole test program: register it with
// ::testing::AddGlobalTestEnvironment(new x11test::ServerEnvironment).
class ServerEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartServer(error)) << error;
  }
  void TearDown() override { StopServer(); }
};

class RunLoop final
    : public vst3host::HostObject<RunLoop, Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop> {
public:
  static vst3host::ComPtr<RunLoop> make() { return vst3host::ComPtr<RunLoop>::adopt(new RunLoop); }

  // IRunLoop. Handlers are held (add-ref'd) while registered, as the SDK's
  // host does.
  Steinberg::tresult registerEventHandler(Steinberg::Linux::IEventHandler* handler, int fd) override;
  Steinberg::tresult unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                   Steinberg::uint64 milliseconds) override;
  Steinberg::tresult unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

  // IPlugFrame: resizes the host window, then the view (onSize), in the call.
  Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

  // Runs descriptors and timers on this thread for ms milliseconds, or until
  // done returns true.
  void Run(int ms, const std::function<bool()>& done = {});

  // The window that resizeView resizes (0: none).
  _XDisplay* display = nullptr;
  unsigned long hostWindow = 0;
  std::vector<Steinberg::ViewRect> resizeRequests;
  int NEventHandlers() const { return static_cast<int>(mHandlers.size()); }
  std::vector<Steinberg::uint64> TimerIntervals() const;

private:
  RunLoop() = default;
  ~RunLoop();
  friend class vst3host::HostObject<RunLoop, Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop>;
  using Clock = std::chrono::steady_clock;
  struct Timer {
    Steinberg::uint64 ms;
    Clock::time_point due;
  };
  std::map<Steinberg::Linux::IEventHandler*, int> mHandlers;
  std::map<Steinberg::Linux::ITimerHandler*, Timer> mTimers;
};

} // namespace x11test
