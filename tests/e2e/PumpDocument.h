#pragma once

#include <QByteArray>

namespace sorvane::test {

// The pump example's simulation document (a three-run sweep of the pump rate), run for `days` days
// and reported every `reportStep` steps, with `extraRows` more elements before its end.
QByteArray pumpDocument(long long days, long long reportStep, const QByteArray& extraRows = {});

} // namespace sorvane::test
