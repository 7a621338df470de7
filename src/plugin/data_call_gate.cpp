/*
 * Implements the gate's two waits: WaitUntilEnterable hands the busy and unloaded flags to
 * WaitForFlags, and WaitForDataCalls polls the running count, pumping messages between 1 ms
 * sleeps.
 */
#include "plugin/data_call_gate.h"

#include "platform/clock.h"
#include "platform/window.h"
#include "plugin/wait_for_flags.h"

namespace quendra {

bool DataCallGate::WaitUntilEnterable(uint32_t timeout_ms) const {
  return WaitForFlags(timeout_ms, {&busy_, &unloaded_}, false);
}

bool DataCallGate::WaitForDataCalls(uint32_t timeout_ms) const {
  const uint32_t start = platform::tick_count();
  while (running_.load() > 0) {
    // A zero timeout gives false at once while any call still runs.
    if (platform::tick_count() - start >= timeout_ms) return false;
    platform::pump_messages();
    platform::sleep_ms(1);
  }
  return true;
}

}  // namespace quendra
