#include "engine/EvaluationOrder.h"

#include "engine/EngineError.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <queue>

namespace sorvane::EvaluationOrder {
namespace {

// Every component left over once nothing more can go depends on another left-over one, so
// following dependencies from any of them must come back to one already seen.
[[noreturn]] void reportCycle(const std::vector<std::vector<std::size_t>>& dependencies,
                              const std::vector<bool>& placed, const std::vector<QString>& names) {
    std::size_t start = 0;
    while (placed[start])
        ++start;
    std::vector<std::size_t> walk;
    std::vector<int> positionInWalk(dependencies.size(), -1);
    std::size_t current = start;
    while (positionInWalk[current] < 0) {
        positionInWalk[current] = static_cast<int>(walk.size());
        walk.push_back(current);
        for (std::size_t d : dependencies[current]) {
            if (!placed[d]) {
                current = d;
                break;
            }
        }
    }
    // walk[position..] is the cycle, each reading the next; name it in the direction values flow,
    // from the component that comes first in the model.
    std::vector<std::size_t> members;
    for (std::size_t i = walk.size(); i-- > static_cast<std::size_t>(positionInWalk[current]);)
        members.push_back(walk[i]);
    std::rotate(members.begin(), std::min_element(members.begin(), members.end()), members.end());
    QStringList cycle;
    for (std::size_t m : members)
        cycle << names[m];
    cycle << cycle.front();
    throw EngineError(QStringLiteral("the model has a cycle of components that depend on each "
                                     "other: %1")
                          .arg(cycle.join(QStringLiteral(" -> "))));
}

} // namespace

std::vector<std::size_t> sort(const std::vector<std::vector<std::size_t>>& dependencies,
                              const std::vector<QString>& names) {
    const std::size_t n = dependencies.size();
    std::vector<std::size_t> waitingOn(n, 0);
    std::vector<std::vector<std::size_t>> readers(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t d : dependencies[i]) {
            ++waitingOn[i];
            readers[d].push_back(i);
        }
    }
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    for (std::size_t i = 0; i < n; ++i) {
        if (waitingOn[i] == 0)
            ready.push(i);
    }
    std::vector<std::size_t> order;
    std::vector<bool> placed(n, false);
    while (!ready.empty()) {
        const std::size_t next = ready.top();
        ready.pop();
        order.push_back(next);
        placed[next] = true;
        for (std::size_t r : readers[next]) {
            if (--waitingOn[r] == 0)
                ready.push(r);
        }
    }
    if (order.size() != n)
        reportCycle(dependencies, placed, names);
    return order;
}

} // namespace sorvane::EvaluationOrder
