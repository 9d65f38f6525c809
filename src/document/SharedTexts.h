#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// The strings of short texts a document repeats (names, classes, values many objects share),
// each made once and then shared: a look-up by the text's bytes, without making a string for
// it. A flat table, so a look-up is a hash of a few bytes and one probe or two, not a walk
// through a bucket's list. Only the first `most` distinct texts are kept; any other is made
// anew each time it is asked for.
class SharedTexts {
public:
    explicit SharedTexts(std::size_t most);

    // The string of these UTF-8 bytes; a present (empty, not null) one for no bytes.
    QString text(std::string_view utf8);

private:
    struct Slot {
        std::string bytes;
        QString text;
        std::size_t hash = 0;
        bool used = false;
    };

    static std::size_t hashOf(std::string_view bytes);
    void grow();

    std::vector<Slot> slots_; // a power of two long, never more than half used
    std::size_t kept_ = 0;
    std::size_t most_;
};

// The string of these UTF-8 bytes: empty, not null, when there are none, as a document tree
// gives a present text.
QString presentText(std::string_view utf8);

} // namespace sorvane
