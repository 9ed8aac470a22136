// For end-to-end scripts that drive the program with mouse and keys: where each named
// control is on the screen, which are disabled, whether the busy cursor shows, what the text
// boxes, table cells, message boxes and notification balloons say and the colour of each named
// label, written to a file while ZORVANE_GEOMETRY_FILE names one.
#pragma once

namespace zv {

void StartGeometryReport();

} // namespace zv
