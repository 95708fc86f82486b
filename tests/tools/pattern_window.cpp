// A full-screen window of the tests' busy picture at the screen's physical size: the screen for the KWin tests.

// Shows BusyPicture, at the primary screen's physical size, pixel for
// pixel, in a full-screen window; prints "shown" once the window has been
// painted and stays until it is ended.
#include "support/jpeg_support.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

class PatternWindow final : public QWidget {
public:
    PatternWindow()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen->devicePixelRatio();
        const QSize size = (QSizeF(screen->geometry().size()) * ratio).toSize();
        pixels_ = zorvend::test::BusyPicture(size.width(), size.height());
        // Format_RGB32 wants its unused byte at 0xFF, as an opaque pixel.
        for (std::size_t i = 3; i < pixels_.size(); i += 4)
            pixels_[i] = 0xFF;
        picture_ = QImage(pixels_.data(), size.width(), size.height(), QImage::Format_RGB32);
        picture_.setDevicePixelRatio(ratio);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::BlankCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), picture_);
        if (!said_) {
            said_ = true;
            QTimer::singleShot(0, [] {
                std::puts("shown");
                std::fflush(stdout);
            });
        }
    }

private:
    std::vector<std::uint8_t> pixels_;
    QImage picture_;
    bool said_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PatternWindow window;
    window.showFullScreen();
    return application.exec();
}
