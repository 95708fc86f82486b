// The program's icon at 16, 32, 48 and 96 pixels, built into the executable.

#include "platform/qt/program_icon.h"

namespace zorvend {

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 96})
        icon.addFile(QStringLiteral(":/icons/zorvend-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace zorvend
