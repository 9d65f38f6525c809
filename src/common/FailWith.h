#pragma once

#include <QString>

namespace sorvane {

// A check that fails in one line: the reason goes to the caller's `error` (when it asked for
// one) and the empty result comes back: false, an empty optional, a null image.
template <typename Result = bool> Result failWith(QString* error, const QString& why) {
    if (error)
        *error = why;
    return Result{};
}

} // namespace sorvane
