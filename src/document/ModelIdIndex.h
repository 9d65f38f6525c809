#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvane {

// The index of a model tree's nodes by their objects' ids: which of the made nodes (by their
// position in the tree's list) an id names. The ids themselves stay in the tree's list; a slot
// holds a node's position and its id's hash, so that placing and finding an id reads only the
// table until the hashes agree. With a hundred thousand ids a table that compared the ids
// themselves at every probe missed the cache at each one.
class ModelIdIndex {
public:
    // Room for `count` ids without growing.
    void reserve(std::size_t count);
    // Files the node at `position` of `ids` under its id, over any node filed under that id
    // before.
    void insert(const std::vector<QString>& ids, int position) {
        insert(ids, position, hashOf(ids[static_cast<std::size_t>(position)]));
    }
    // The position of the node filed under `id`; -1 for none.
    int find(const std::vector<QString>& ids, QStringView id) const {
        return find(ids, id, hashOf(id));
    }

    // The same with the id's hash worked out before, and its slot fetched ahead of the look-up
    // (a slot is most often a miss of the cache, which others can wait out side by side).
    static std::uint32_t hashOf(QStringView id);
    void prefetch(std::uint32_t hash) const {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    }
    void insert(const std::vector<QString>& ids, int position, std::uint32_t hash);
    int find(const std::vector<QString>& ids, QStringView id, std::uint32_t hash) const;

private:
    struct Slot {
        std::uint32_t hash = 0;
        int position = -1; // -1: empty
    };

    void rehash(std::size_t size);

    std::vector<Slot> slots_; // empty or a power of two long, never more than half used
    std::size_t used_ = 0;
};

} // namespace sorvane
