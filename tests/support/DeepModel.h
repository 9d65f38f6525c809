#pragma once

#include <QByteArray>

namespace sorvane::test {

// A model document whose levels nest `levels` deep under the root "World" (each level "L<i>"
// holds only the next), with a pump at the bottom: input "rate" = 2 and the recorded output
// "flow" = 2 * rate. With `cycle`, the deepest level also lists the first level as its child
// (and the root does not list the first level).
QByteArray deepChainModel(int levels, bool cycle = false);

} // namespace sorvane::test
