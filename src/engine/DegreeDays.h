#pragma once

namespace sorvane {

// Degree-days of one day by the single-sine method with a horizontal upper cutoff (Baskerville
// and Emin 1969; Allen 1976): the temperature follows a sine from `tmin` to `tmax` over the
// day, and the degree-days are the area under it above `lower` and below `upper`, the part
// above `upper` counted as `upper`. `tmin` ≤ `tmax` and `lower` < `upper` (which may be
// infinite: no cutoff).
namespace DegreeDays {

double singleSine(double tmin, double tmax, double lower, double upper);

} // namespace DegreeDays
} // namespace sorvane
