/*
 * Runs the worker pool. invia queues tasks and either wakes an idle worker or starts a thread
 * below min(base, massimo). sorveglia, called while tasks wait, adds threads up to massimo once no
 * task has been taken for stallo. Each worker runs ciclo and ends after riposo without work; the
 * queue and the counters fili_, liberi_ and ultimo_ are shared under m_.
 */
#include "server/lavoratori.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace quibra {

using clock_ = std::chrono::steady_clock;

Lavoratori::Lavoratori(std::size_t base, std::size_t massimo, Durata riposo, Durata stallo)
    : base_(base), massimo_(massimo), riposo_(riposo), stallo_(stallo) {}

// Called with m_ held, so the new thread's ciclo blocks on m_ until the caller releases it, and
// fili_ is raised before that thread can lower it.
bool Lavoratori::avvia() {
  try {
    std::thread([this] { ciclo(); }).detach();
  } catch (const std::system_error&) {
    return false;  // the task waits for a worker that frees up
  }
  ++fili_;
  return true;
}

void Lavoratori::invia(std::function<void()> compito) {
  std::lock_guard lk(m_);
  // A stall is measured from when the queue stops being empty, not from an older task.
  if (coda_.empty()) ultimo_ = clock_::now();
  coda_.push_back(std::move(compito));
  // With 2 queued tasks and 3 idle workers, one is woken; with 3 tasks and 2 idle, a thread starts
  // only below the base.
  if (coda_.size() <= liberi_) {
    cv_.notify_one();
    return;
  }
  if (fili_ < std::min(base_, massimo_)) avvia();
}

bool Lavoratori::inAttesa() const {
  std::lock_guard lk(m_);
  return !coda_.empty();
}

void Lavoratori::sorveglia() {
  std::lock_guard lk(m_);
  if (coda_.empty() || clock_::now() - ultimo_ < stallo_) return;
  // Every worker is held by a task that does not end: one new worker for
  // each waiting task.
  for (std::size_t attesa = coda_.size(); attesa > liberi_ && fili_ < massimo_; --attesa)
    if (!avvia()) break;
  ultimo_ = clock_::now();
}

std::size_t Lavoratori::fili() const {
  std::lock_guard lk(m_);
  return fili_;
}

void Lavoratori::ciclo() {
  std::unique_lock lk(m_);
  for (;;) {
    if (coda_.empty()) {
      ++liberi_;
      // If riposo passes with the queue still empty, this thread ends.
      const bool lavoro = cv_.wait_for(lk, riposo_, [this] { return !coda_.empty(); });
      --liberi_;
      if (!lavoro) {
        --fili_;
        return;
      }
    }
    auto compito = std::move(coda_.front());
    coda_.pop_front();
    ultimo_ = clock_::now();
    // Unlocked while the task runs, so other threads can queue and take work.
    lk.unlock();
    compito();
    compito = nullptr;  // release what the task held before waiting again
    lk.lock();
  }
}

Lavoratori& lavoratoriServer() {
  static Lavoratori* pool = [] {
    // hardware_concurrency may return 0; with at least 1 core, 1 core gives a base of 4 and 8
    // cores give 16.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return new Lavoratori(std::max<std::size_t>(4, 2 * cores), 1024, std::chrono::seconds(10),
                          std::chrono::milliseconds(2));
  }();
  return *pool;
}

}  // namespace quibra
