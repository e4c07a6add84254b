#include "server/lavoratori.h"

#include <system_error>
#include <thread>

namespace quibra {

Lavoratori::Lavoratori(std::size_t massimo, std::chrono::milliseconds riposo)
    : massimo_(massimo), riposo_(riposo) {}

void Lavoratori::invia(std::function<void()> compito) {
  std::unique_lock lk(m_);
  coda_.push_back(std::move(compito));
  if (coda_.size() > liberi_ && fili_ < massimo_) {
    try {
      std::thread([this] { ciclo(); }).detach();
      ++fili_;
      return;
    } catch (const std::system_error&) {
      // No new thread now: the task waits for a worker that frees up.
    }
  }
  cv_.notify_one();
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
      const bool lavoro = cv_.wait_for(lk, riposo_, [this] { return !coda_.empty(); });
      --liberi_;
      if (!lavoro) {
        --fili_;
        return;
      }
    }
    auto compito = std::move(coda_.front());
    coda_.pop_front();
    lk.unlock();
    compito();
    compito = nullptr;  // release what the task held before waiting again
    lk.lock();
  }
}

Lavoratori& lavoratoriServer() {
  static Lavoratori* pool = new Lavoratori(1024, std::chrono::seconds(10));
  return *pool;
}

}  // namespace quibra
