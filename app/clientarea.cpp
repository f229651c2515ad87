#include "clientarea.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

namespace {

// How far beyond a control the view is scrolled to show it.
constexpr int VISIBLE_MARGIN = 8;

// Paints the printed lines line after line from the top-left corner, in the window's font.
class Surface : public QWidget
{
public:
    using QWidget::QWidget;

    QStringList lines;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (lines.isEmpty())
            return;
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics(font());
        int y = metrics.ascent();
        for (const QString &line : std::as_const(lines)) {
            painter.drawText(0, y, line);
            y += metrics.height();
        }
    }
};

Surface *surfaceOf(const ClientArea *area)
{
    return static_cast<Surface *>(area->widget());
}

} // namespace

ClientArea::ClientArea(QWidget *window)
    : QScrollArea(window)
{
    setFrameShape(QFrame::NoFrame);
    // The area is no stop of the keyboard between the controls, and nothing of it is drawn where
    // it does not scroll.
    setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(new Surface);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && surface()->isAncestorOf(now))
            ensureWidgetVisible(now, VISIBLE_MARGIN, VISIBLE_MARGIN);
    });
}

void ClientArea::setDesignSize(QSize size)
{
    surface()->setMinimumSize(size);
}

QStringList ClientArea::lines() const
{
    return surfaceOf(this)->lines;
}

void ClientArea::printLine(const QString &line)
{
    surfaceOf(this)->lines.append(line);
    surface()->update();
}

void ClientArea::clearLines()
{
    surfaceOf(this)->lines.clear();
    surface()->update();
}
