#include "run/EngineProcessGroups.h"

#include <atomic>
#include <csignal>

namespace sorvane::EngineProcessGroups {
namespace {

// Lock-free slots, since a signal handler reads them; more engines than this at once is far
// beyond any window count, and those are still ended by their runners and by their own
// parent-death signal.
constexpr int slotCount = 64;
std::atomic<pid_t> slots[slotCount];
static_assert(std::atomic<pid_t>::is_always_lock_free);

} // namespace

void add(pid_t group) {
    if (group <= 0)
        return;
    for (auto& slot : slots) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
}

void remove(pid_t group) {
    if (group <= 0)
        return;
    for (auto& slot : slots) {
        pid_t held = group;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}

void signalAll(int signal) {
    for (auto& slot : slots) {
        const pid_t group = slot.load();
        if (group > 0)
            ::kill(-group, signal);
    }
}

} // namespace sorvane::EngineProcessGroups
