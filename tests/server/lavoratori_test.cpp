// The connections' pool: a few workers at once, more only when the queue
// stalls, never past the cap, no task lost, and idle workers go.
#include "server/lavoratori.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quibra {
namespace {

using namespace std::chrono_literals;

template <class F>
bool attendi(F cond) {
  for (int i = 0; i < 1000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(Lavoratori, GrowsOnStallsUpToItsCapKeepsEveryTaskAndShrinks) {
  // Static: idle workers may still be leaving when the test ends.
  static Lavoratori pool(2, 4, 100ms, 200ms);
  std::mutex m;
  std::condition_variable cv;
  bool via = false;
  std::atomic<int> iniziati{0}, finiti{0};
  for (int i = 0; i < 6; ++i) {
    pool.invia([&] {
      ++iniziati;
      std::unique_lock lk(m);
      cv.wait(lk, [&] { return via; });
      ++finiti;
    });
  }
  // Two workers at once, both held; the other tasks wait.
  EXPECT_TRUE(attendi([&] { return iniziati == 2; }));
  EXPECT_EQ(pool.fili(), 2u);
  EXPECT_TRUE(pool.inAttesa());
  // Nothing taken for longer than the stall time: workers for the waiting
  // tasks, as far as the cap allows.
  std::this_thread::sleep_for(250ms);
  pool.sorveglia();
  EXPECT_TRUE(attendi([&] { return iniziati == 4; }));
  EXPECT_EQ(pool.fili(), 4u);
  {
    std::lock_guard lk(m);
    via = true;
  }
  cv.notify_all();
  EXPECT_TRUE(attendi([&] { return finiti == 6; }));
  EXPECT_FALSE(pool.inAttesa());
  EXPECT_TRUE(attendi([&] { return pool.fili() == 0; }));
  // And it starts again afterwards.
  std::atomic<bool> fatto{false};
  pool.invia([&] { fatto = true; });
  EXPECT_TRUE(attendi([&] { return fatto.load(); }));
  EXPECT_TRUE(attendi([&] { return pool.fili() == 0; }));
  std::this_thread::sleep_for(20ms);
}

}  // namespace
}  // namespace quibra
