// The message box on Linux: a modal QMessageBox with one "OK" button.

#include "platform/qt/qt_message_box.h"

#include <QMessageBox>

namespace zorvend {

void QtMessageBox::Show(const std::string& caption, const std::string& text, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace zorvend
