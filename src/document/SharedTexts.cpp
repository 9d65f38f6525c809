/*
 * Shares one string between equal short UTF-8 texts through an open-addressed hash table. text()
 * hashes the bytes, probes forward to a match or the first free slot, and fills that slot unless
 * the limit is reached; grow() keeps the probing short.
 */
#include "document/SharedTexts.h"

#include <cstdint>

namespace sorvane {

QString presentText(std::string_view utf8) {
    if (utf8.empty())
        return QString(QLatin1String(""));
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

SharedTexts::SharedTexts(std::size_t most) : slots_(64), most_(most) {}

// FNV-1a: the texts are a few bytes long, where it beats the general-purpose hashes.
std::size_t SharedTexts::hashOf(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

QString SharedTexts::text(std::string_view utf8) {
    const std::size_t hash = hashOf(utf8);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    // The search ends because at most half the slots are used, so a free one is met; the mask
    // wraps the last index to 0.
    for (; slots_[i].used; i = (i + 1) & mask) {
        if (slots_[i].hash == hash && slots_[i].bytes == utf8)
            return slots_[i].text;
    }
    QString made = presentText(utf8);
    if (kept_ >= most_)
        return made;
    Slot& slot = slots_[i];
    slot.bytes.assign(utf8);
    slot.text = made;
    slot.hash = hash;
    slot.used = true;
    // The 33rd text kept in 64 slots doubles the table to 128.
    if (++kept_ * 2 > slots_.size())
        grow();
    return made;
}

void SharedTexts::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (Slot& slot : old) {
        if (!slot.used)
            continue;
        // The wider mask can move a text's home slot, so each is placed anew from its stored hash.
        std::size_t i = slot.hash & mask;
        while (slots_[i].used)
            i = (i + 1) & mask;
        slots_[i] = std::move(slot);
    }
}

} // namespace sorvane
