/*
 * Swaps one source's waves for new ones between two signals, so listeners can drop pointers into
 * the vector before it changes.
 */
#include "ostra/WaveStore.h"

#include <algorithm>

namespace sorvane::ostra {

std::size_t WaveStore::replaceSource(const QString& source, std::vector<Wave> waves) {
    emit aboutToChange();
    const auto first = std::find_if(waves_.begin(), waves_.end(),
                                    [&](const Wave& wave) { return wave.source == source; });
    // With waves A, B, B, C and B imported again, place is 1 and the new waves land between A and
    // C; an unknown source goes to the end.
    const auto place = first - waves_.begin();
    const auto removed =
        std::erase_if(waves_, [&](const Wave& wave) { return wave.source == source; });
    waves_.insert(waves_.begin() + std::min<std::ptrdiff_t>(place, std::ptrdiff_t(waves_.size())),
                  std::make_move_iterator(waves.begin()), std::make_move_iterator(waves.end()));
    emit changed();
    return removed;
}

} // namespace sorvane::ostra
