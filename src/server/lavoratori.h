#pragma once
// The connections' worker pool. A few workers start as soon as tasks wait;
// past those, the pool grows only when the queue stalls (no task taken for a
// short while: every worker is blocked on a slow or idle client), up to a
// generous cap, so an idle client never delays another while a busy CPU does
// not breed threads. Workers idle for a while end.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace quibra {

class Lavoratori {
 public:
  using Durata = std::chrono::steady_clock::duration;
  Lavoratori(std::size_t base, std::size_t massimo, Durata riposo, Durata stallo);
  Lavoratori(const Lavoratori&) = delete;
  Lavoratori& operator=(const Lavoratori&) = delete;

  // Queues the task and never waits for it.
  void invia(std::function<void()> compito);
  // True while tasks wait for a worker: then sorveglia() must be called
  // every `stallo` or so.
  bool inAttesa() const;
  // Adds workers for the waiting tasks when none was taken for `stallo`.
  void sorveglia();
  // Worker threads alive now.
  std::size_t fili() const;

 private:
  void ciclo();
  bool avvia();  // one more worker; false when no thread could be made

  const std::size_t base_, massimo_;
  const Durata riposo_, stallo_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> coda_;
  std::size_t fili_ = 0;
  std::size_t liberi_ = 0;                          // workers waiting for a task
  std::chrono::steady_clock::time_point ultimo_{};  // last task taken, or when the queue filled
};

// The process-wide pool that serves the loopback server's connections:
// 2 workers per core (at least 4) at once, then more after a 2 ms stall, at
// most 1024; a worker idle for 10 seconds ends. It is never destroyed,
// because its detached workers may outlive everything else.
Lavoratori& lavoratoriServer();

}  // namespace quibra
