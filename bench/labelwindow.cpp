// The anchor of the window's cost on Windows, measured under Wine from outside (wine-receive.sh):
// as little as a Qt window showing a count can cost there. A QApplication and one QLabel that
// reads nothing and, on a timer of the programs' 50 ms tick, shows a new count at every fifth tick
// (four times a second), as transferbench's label does on Linux. It runs until it is ended.
//
//   labelwindow [--still | --no-tick]
//
// --still: the tick runs and the count never changes (the anchor of a window that waits on the
// tick with nothing to show); --no-tick: no timer at all, the window alone. Its window is titled
// "labelwindow".
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    const bool still = argc > 1 && std::strcmp(argv[1], "--still") == 0;
    const bool ticking = !(argc > 1 && std::strcmp(argv[1], "--no-tick") == 0);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("labelwindow"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(&window);
    layout->addWidget(label);
    const auto countText
        = [](int count) { return QStringLiteral("受信した点: %1 / %2").arg(count).arg(1000); };
    label->setText(countText(0));
    window.show();
    QTimer ticks;
    ticks.setInterval(50);
    int tick = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (++tick % 5 == 0 && !still)
            label->setText(countText(tick / 5 % 1001));
    });
    if (ticking)
        ticks.start();
    return app.exec();
}
