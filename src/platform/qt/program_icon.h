// The program's icon at 16, 32, 48 and 96 pixels, built into the executable.

#pragma once

#include <QIcon>

namespace zorvend {

// The program's picture at 16, 32, 48 and 96 pixels, built into the executable.
QIcon ProgramIcon();

} // namespace zorvend
