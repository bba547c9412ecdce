#pragma once

namespace vexo {

// Sine and cosine of `radians` from additions, multiplications and divisions alone, carried
// in double-double precision and rounded once: the same bits on every system and library
// (Windows' runtime rounds some of its own differently). For the plan's angles the results are
// glibc's, bit for bit, so that plans stay as they were. Meant for the angles of a survey:
// |radians| below a million.
double sine(double radians);
double cosine(double radians);
// atan2(y, x) and hypot(x, y) made the same way.
double angle(double y, double x);
double hypotenuse(double x, double y);

} // namespace vexo
