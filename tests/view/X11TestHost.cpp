/*
 * Runs one Xvfb child for the test process, tracked in gServer, and provides a single-threaded run
 * loop that also serves as the plug frame. RunLoop holds a reference to each registered event
 * handler and timer until it is unregistered or the loop is destroyed. Run polls the registered
 * descriptors with a timeout that ends at the nearest timer or at the deadline, then fires the
 * timers that are due. resizeView records each request, resizes the host window when one is set,
 * and then calls the view's onSize.
 */
#include "X11TestHost.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

using namespace Steinberg;

namespace x11test {
namespace {
pid_t gServer = 0;
}

bool StartServer(std::string& error) {
  // A second call returns true without changing DISPLAY.
  if (gServer)
    return true;
  // Xvfb picks a free display and writes its number to the pipe.
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = "fork failed";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    // Gone with the test, whatever ends it; and off the test's output, which
    // whoever reads it would otherwise wait on until the server exits.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    // The child passes the number of the pipe's write end to -displayfd.
    execlp("Xvfb",
           "Xvfb",
           "-displayfd",
           fd.c_str(),
           "-screen",
           "0",
           "1280x1024x24",
           "-nolisten",
           "tcp",
           "-noreset",
           static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the parent's exit handlers in this forked copy.
    _exit(127);
  }
  close(fds[1]);
  gServer = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Only poll timeouts count towards the 20 s limit, in 100 ms steps. End of file on the pipe
  // stops the wait.
  for (int waited = 0; waited < 20000 && number.find('\n') == std::string::npos;) {
    if (poll(&p, 1, 100) <= 0) {
      waited += 100;
      int status = 0;
      // Reaps a child that died early, so that a later StartServer can try again.
      if (waitpid(pid, &status, WNOHANG) == pid) {
        gServer = 0;
        close(fds[0]);
        error = "Xvfb exited";
        return false;
      }
      continue;
    }
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof(buf));
    if (n <= 0)
      break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    StopServer();
    error = "Xvfb gave no display";
    return false;
  }
  // Keeps the digits before the newline: "1\n" sets DISPLAY to ":1".
  number.erase(number.find('\n'));
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void StopServer() {
  if (!gServer)
    return;
  kill(gServer, SIGTERM);
  int status = 0;
  // Blocks until the child is reaped, so no zombie is left behind.
  waitpid(gServer, &status, 0);
  gServer = 0;
}

RunLoop::~RunLoop() {
  // Drops the references of handlers and timers that were never unregistered.
  for (auto& h : mHandlers)
    h.first->release();
  for (auto& t : mTimers)
    t.first->release();
}

tresult RunLoop::registerEventHandler(Linux::IEventHandler* handler, int fd) {
  // Rejects a null handler, a negative fd, a handler registered twice, and an fd already taken by
  // another handler.
  if (!handler || fd < 0 || mHandlers.count(handler))
    return kInvalidArgument;
  for (auto& h : mHandlers)
    if (h.second == fd)
      return kInvalidArgument;
  handler->addRef();
  mHandlers[handler] = fd;
  return kResultTrue;
}

tresult RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
  auto it = mHandlers.find(handler);
  if (it == mHandlers.end())
    return kInvalidArgument;
  // The entry is erased before release, which may destroy the handler.
  mHandlers.erase(it);
  handler->release();
  return kResultTrue;
}

tresult RunLoop::registerTimer(Linux::ITimerHandler* handler, uint64 milliseconds) {
  // A zero interval is refused because it would always be due and Run would never wait.
  if (!handler || milliseconds == 0 || mTimers.count(handler))
    return kInvalidArgument;
  handler->addRef();
  mTimers[handler] = Timer{milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds)};
  return kResultTrue;
}

tresult RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
  auto it = mTimers.find(handler);
  if (it == mTimers.end())
    return kInvalidArgument;
  mTimers.erase(it);
  handler->release();
  return kResultTrue;
}

// The order follows the map's pointer keys, so callers sort before comparing.
std::vector<uint64> RunLoop::TimerIntervals() const {
  std::vector<uint64> result;
  for (const auto& t : mTimers)
    result.push_back(t.second.ms);
  return result;
}

tresult RunLoop::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || !newSize)
    return kInvalidArgument;
  // Recorded even when onSize refuses the size.
  resizeRequests.push_back(*newSize);
  if (display && hostWindow) {
    XResizeWindow(display,
                  hostWindow,
                  static_cast<unsigned>(newSize->getWidth()),
                  static_cast<unsigned>(newSize->getHeight()));
    // The server applies the window size before the view resizes itself.
    XSync(display, False);
  }
  return view->onSize(newSize);
}

void RunLoop::Run(int ms, const std::function<bool()>& done) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  // done is checked before every pass, so a condition already true returns at once.
  while (Clock::now() < end && !(done && done())) {
    // Copies: a callback may unregister handlers.
    std::vector<pollfd> fds;
    std::vector<Linux::IEventHandler*> handlers;
    for (auto& h : mHandlers) {
      fds.push_back(pollfd{h.second, POLLIN, 0});
      handlers.push_back(h.first);
    }
    Clock::time_point next = end;
    for (auto& t : mTimers)
      next = std::min(next, t.second.due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // A deadline or timer already past gives a timeout of 0. With no descriptors, poll only
    // sleeps.
    const int n = poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait)));
    for (size_t i = 0; n > 0 && i < fds.size(); ++i)
      if ((fds[i].revents & POLLIN) && mHandlers.count(handlers[i]))
        handlers[i]->onFDIsSet(fds[i].fd);
    const Clock::time_point now = Clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (auto& t : mTimers)
      if (t.second.due <= now)
        due.push_back(t.first);
    for (Linux::ITimerHandler* h : due) {
      auto it = mTimers.find(h);
      if (it == mTimers.end())
        continue;
      // Rescheduled from now before onTimer, so onTimer may unregister itself. Late passes do not
      // pile up, because the next due time is now + ms, not due + ms.
      it->second.due = now + std::chrono::milliseconds(it->second.ms);
      h->onTimer();
    }
  }
}

} // namespace x11test
