#pragma once
// The connections' worker pool: it grows when every worker is busy (up to a
// generous cap) and shrinks when workers stay idle, so a slow or idle client
// never delays another and idle periods cost no threads.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace quibra {

class Lavoratori {
 public:
  Lavoratori(std::size_t massimo, std::chrono::milliseconds riposo);
  Lavoratori(const Lavoratori&) = delete;
  Lavoratori& operator=(const Lavoratori&) = delete;

  // Queues the task and never waits for it.
  void invia(std::function<void()> compito);
  // Worker threads alive now.
  std::size_t fili() const;

 private:
  void ciclo();

  const std::size_t massimo_;
  const std::chrono::milliseconds riposo_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> coda_;
  std::size_t fili_ = 0;
  std::size_t liberi_ = 0;  // workers waiting for a task
};

// The process-wide pool that serves the loopback server's connections: at
// most 1024 workers; a worker idle for 10 seconds ends. It is never destroyed,
// because its detached workers may outlive everything else.
Lavoratori& lavoratoriServer();

}  // namespace quibra
