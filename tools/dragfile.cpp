// A file as a file manager offers it to be dragged: a small window that shows the file's name,
// and a press on it with a move starts dragging the file (its address, text/uri-list) to wherever
// the pointer lets go. For tests of the programs' windows that take dropped files.
//
//   dragfile FILE
//
// Prints on standard output "accepts" once the window under the pointer has said it takes the file
// (a drop then gives it the file), and once the drag is over and the window system has the drop
// "dropped" when a window took it, "refused" when none did. The window reads the file's address
// from this program after the drop: it must run on until the window has taken the file.

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class DragSource : public QLabel
{
public:
    explicit DragSource(const QString &path)
        : QLabel(QFileInfo(path).fileName())
        , m_path(QFileInfo(path).absoluteFilePath())
    {
        setWindowTitle(QStringLiteral("dragfile"));
        setAlignment(Qt::AlignCenter);
        setMinimumSize(200, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength()
                < QApplication::startDragDistance())
            return;
        auto *data = new QMimeData;
        data->setUrls({ QUrl::fromLocalFile(m_path) });
        QDrag drag(this);
        drag.setMimeData(data);
        connect(&drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction) {
                std::puts("accepts");
                std::fflush(stdout);
            }
        });
        const Qt::DropAction done = drag.exec(Qt::CopyAction);
        // The drop's message to the window and the release of the pointer are still on their way
        // to the window system when the drag returns, and a source ended now would take them with
        // it. Asking where the pointer is waits for the answer, which comes after every request
        // sent before it: the drop has been delivered, and the pointer is free for the next click.
        QCursor::pos();
        std::puts(done == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
    }

private:
    QString m_path;
    QPoint m_pressedAt;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: dragfile FILE\n", stderr);
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.show();
    return app.exec();
}
