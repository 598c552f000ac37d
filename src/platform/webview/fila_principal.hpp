#pragma once

// Work posted to the main loop from any thread, run there in the order it was posted, a bounded
// batch per turn of the loop: a burst (a page's flood of answers coming back from the workers)
// must not hold the loop. Past a batch the rest waits for the loop's lower priorities, the
// window's redraw among them, to have had their turn.

#include <glib.h>

#include <functional>

namespace zavel::webview {

// Where main-loop work that gives way resumes: below GDK's redraw (G_PRIORITY_HIGH_IDLE + 20)
// and WebKit's own work (its run loop at 100).
inline constexpr int PRIORIDADE_CEDER = G_PRIORITY_HIGH_IDLE + 30;

class FilaPrincipal {
 public:
  // Attached to the default main context.
  FilaPrincipal();
  // What was not run yet is dropped.
  ~FilaPrincipal();
  FilaPrincipal(const FilaPrincipal&) = delete;
  FilaPrincipal& operator=(const FilaPrincipal&) = delete;

  // Any thread; never runs `tarefa` at once.
  void juntar(std::function<void()> tarefa);

 private:
  GSource* fonte_;
};

}  // namespace zavel::webview
