/*
 * Opens the plug-in's editor view offscreen, with a Loop object serving as both its frame and its
 * Linux run loop, and writes it as a PNG on request. The Loop holds the timers the editor
 * registers and a millisecond clock that only advance() moves, derived from the audio frames
 * processed so far; each advance fires the 20 ms idle timers that fell due, in due order. The
 * constructor attaches the view, advance() follows the render, write() draws the picture, and the
 * destructor detaches the view.
 */
#include "EditorPicture.h"

#include <cmath>
#include <map>

#include "AudioFile.h"
#include "IPlugVST3OffscreenView.h"
#include "vst3host/HostObjects.h"

using namespace Steinberg;

namespace render {

// The host's frame and run loop, on a clock that the audio moves.
class EditorPicture::Loop final : public vst3host::HostObject<Loop, IPlugFrame, Linux::IRunLoop> {
public:
  // The constructor is private, so make() is the only way to create a Loop.
  static vst3host::ComPtr<Loop> make() { return vst3host::ComPtr<Loop>::adopt(new Loop); }

  // No window, so no descriptor ever becomes readable; kept for symmetry.
  tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor) override {
    return handler ? kResultTrue : kInvalidArgument;
  }
  tresult unregisterEventHandler(Linux::IEventHandler* handler) override {
    return handler ? kResultTrue : kInvalidArgument;
  }
  tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override {
    // A handler already registered is refused so each map entry holds exactly one addRef, matched
    // by one release in unregisterTimer or the destructor.
    if (!handler || ms == 0 || mTimers.count(handler))
      return kInvalidArgument;
    handler->addRef();
    // The first firing is one interval after the current clock: registered at 0 ms with 20 ms, it
    // is first due at 20.
    mTimers[handler] = Timer{ms, mNowMs + ms, 0};
    return kResultTrue;
  }
  tresult unregisterTimer(Linux::ITimerHandler* handler) override {
    auto it = mTimers.find(handler);
    if (it == mTimers.end())
      return kInvalidArgument;
    mTimers.erase(it);
    handler->release();
    return kResultTrue;
  }
  tresult resizeView(IPlugView* view, ViewRect* newSize) override {
    return view && newSize ? view->onSize(newSize) : kInvalidArgument;
  }

  // Fires the idle timers in time order up to nowMs. The frame timer is left
  // alone: frames drawn in between would show nobody anything, and the
  // picture draws what is dirty when it is written.
  void advanceTo(uint64 nowMs) {
    for (;;) {
      Linux::ITimerHandler* next = nullptr;
      // Starting past nowMs means only timers due by nowMs can be picked; with the strict < below,
      // a tie goes to the earlier entry in map order.
      uint64 due = nowMs + 1;
      for (auto& t : mTimers)
        if (t.second.ms == kIdleMs && t.second.due <= nowMs && t.second.due < due) {
          due = t.second.due;
          next = t.first;
        }
      if (!next)
        break;
      // The clock is set to the due time before onTimer, so a timer registered inside the callback
      // is scheduled from that moment.
      mNowMs = due;
      Timer& t = mTimers[next];
      // Advancing once past several intervals fires catch-up ticks: from 0 to 65 ms the idle timer
      // fires at 20, 40 and 60 and is left due at 80.
      t.due += t.ms;
      ++t.fired;
      next->onTimer();
    }
    mNowMs = nowMs;
  }
  // Reports the first idle-interval timer in map order, or 0 when none is registered.
  int64_t idleTicks() const {
    for (auto& t : mTimers)
      if (t.second.ms == kIdleMs)
        return t.second.fired;
    return 0;
  }
  // The plug-in's idle timer; the other one draws frames.
  static constexpr uint64 kIdleMs = 20;

private:
  friend class vst3host::HostObject<Loop, IPlugFrame, Linux::IRunLoop>;
  Loop() = default;
  ~Loop() {
    for (auto& t : mTimers)
      t.first->release();
  }
  struct Timer {
    uint64 ms, due;
    int64_t fired;
  };
  std::map<Linux::ITimerHandler*, Timer> mTimers;
  uint64 mNowMs = 0;
};

EditorPicture::EditorPicture(vst3host::PluginInstance& plugin, float drawScale) : mLoop(Loop::make()) {
  mView = vst3host::ComPtr<IPlugView>::adopt(plugin.controller()->createView("editor"));
  if (!mView || mView->isPlatformTypeSupported(iplug::kPlatformTypeOffscreen) != kResultTrue)
    throw Error("the plug-in has no editor that can be drawn offscreen");
  mView->setFrame(mLoop.get());
  auto offscreen = vst3host::queryInterface<iplug::IOffscreenView>(mView.get());
  if (!offscreen || mView->attached(nullptr, iplug::kPlatformTypeOffscreen) != kResultTrue) {
    // The destructor does not run when the constructor throws, so the frame set above is cleared
    // here.
    mView->setFrame(nullptr);
    throw Error("the plug-in's editor did not open");
  }
  offscreen->setDrawScale(drawScale);
}

EditorPicture::~EditorPicture() {
  // Detaches in the reverse order of the constructor: removed() first, then the frame.
  mView->removed();
  mView->setFrame(nullptr);
}

void EditorPicture::advance(int64_t frames, double sampleRate) {
  // Frames become whole milliseconds, rounded down: 44100 frames at 44100 Hz give 1000 ms, firing
  // 50 idle ticks in total; 1000 frames give 22 ms.
  mLoop->advanceTo(static_cast<uint64>(std::floor(1000.0 * static_cast<double>(frames) / sampleRate)));
}

int64_t EditorPicture::idleTicks() const { return mLoop->idleTicks(); }

void EditorPicture::write(const std::string& path) {
  auto offscreen = vst3host::queryInterface<iplug::IOffscreenView>(mView.get());
  if (!offscreen || offscreen->writePNG(path.c_str()) != kResultTrue)
    throw Error("cannot write the editor picture '" + path + "'");
}

} // namespace render
