#include "document/ModelIdIndex.h"

#include <QHash>

#include <algorithm>
#include <bit>

namespace sorvane {

// Qt's string hash, left unseeded: the seeded one runs about a hundred nanoseconds a call on some
// machines, which for a large model's ids and the links naming them is a good part of its build.
std::uint32_t ModelIdIndex::hashOf(QStringView id) {
    const size_t hash = qHash(id, 0);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void ModelIdIndex::reserve(std::size_t count) {
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count * 2));
    if (wanted > slots_.size() && used_ == 0)
        slots_.assign(wanted, Slot{});
}

void ModelIdIndex::rehash(std::size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position < 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].position >= 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void ModelIdIndex::insert(const std::vector<QString>& ids, int position, std::uint32_t hash) {
    if ((used_ + 1) * 2 > slots_.size())
        rehash(std::max<std::size_t>(16, slots_.size() * 2));
    const QString& id = ids[static_cast<std::size_t>(position)];
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i].position >= 0; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.hash == hash && ids[static_cast<std::size_t>(slot.position)] == id) {
            slot.position = position; // a later one wins
            return;
        }
    }
    slots_[i] = Slot{hash, position};
    ++used_;
}

int ModelIdIndex::find(const std::vector<QString>& ids, QStringView id, std::uint32_t hash) const {
    if (slots_.empty())
        return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].position >= 0; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.hash == hash && QStringView(ids[static_cast<std::size_t>(slot.position)]) == id)
            return slot.position;
    }
    return -1;
}

} // namespace sorvane
