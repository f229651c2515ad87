#include "receivebar.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The regions the bar is painted in, as they come.
class PaintedRegions : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

    QRegion painted;
};

qint64 area(const QRegion &region)
{
    qint64 sum = 0;
    for (const QRect &rect : region)
        sum += qint64(rect.width()) * rect.height();
    return sum;
}

} // namespace

class TestReceiveBar : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void showsTheCount_data();
    void showsTheCount();
    void newCountRepaintsOnlyWhatChanged();
    void countsShownInTurnLookAsOnePaint_data();
    void countsShownInTurnLookAsOnePaint();
    void figureLooksAsTheTextDrawnWhole_data();
    void figureLooksAsTheTextDrawnWhole();

private:
    std::unique_ptr<QWidget> m_window;
    ReceiveBar *m_bar = nullptr;
};

void TestReceiveBar::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_bar = new ReceiveBar;
    layout->addWidget(m_bar);
    m_window->resize(300, 60);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestReceiveBar::showsTheCount_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("filled"); // of the bar's inside
    QTest::newRow("nothing announced yet") << 0 << -1 << QString() << 0.0;
    QTest::newRow("announced, none come")
        << 0 << 400 << QStringLiteral("受信した点: 0 / 400") << 0.0;
    QTest::newRow("under way") << 100 << 400 << QStringLiteral("受信した点: 100 / 400") << 0.25;
    QTest::newRow("all") << 3000 << 3000 << QStringLiteral("受信した点: 3000 / 3000") << 1.0;
    QTest::newRow("no point announced") << 0 << 0 << QStringLiteral("受信した点: 0 / 0") << 1.0;
}

void TestReceiveBar::showsTheCount()
{
    QFETCH(int, received);
    QFETCH(int, expected);
    QFETCH(QString, text);
    QFETCH(double, filled);
    m_bar->showCount(received, expected);
    QCOMPARE(m_bar->text(), text);
    QCOMPARE(m_bar->isTextVisible(), expected >= 0);
    // An empty range would make a busy indicator, repainting without end.
    QVERIFY(m_bar->minimum() != m_bar->maximum());

    const QImage image = m_bar->grab().toImage();
    const QRgb base = m_bar->palette().color(QPalette::Base).rgb();
    const int inside = image.width() - 2;
    const int edge = 1 + int(inside * filled);
    // Away from the count's text, a row near the top: the fill up to its edge, then the base.
    const int row = 2;
    for (int x = 2; x < image.width() - 2; x += 3) {
        if (std::abs(x - edge) <= 1)
            continue;
        QVERIFY2((image.pixel(x, row) != base) == (x < edge),
            qPrintable(QStringLiteral("x %1 of %2, edge %3").arg(x).arg(image.width()).arg(edge)));
    }
}

// A new count of the same total repaints the fill's new part and the received figure, not the
// bar; a new total repaints it all.
void TestReceiveBar::newCountRepaintsOnlyWhatChanged()
{
    m_bar->showCount(10, 400);
    QTest::qWait(50);
    PaintedRegions regions;
    m_bar->installEventFilter(&regions);
    m_bar->showCount(11, 400);
    QTest::qWait(50);
    QVERIFY(!regions.painted.isEmpty());
    const qint64 bar = qint64(m_bar->width()) * m_bar->height();
    QVERIFY2(area(regions.painted) * 4 < bar,
        qPrintable(QStringLiteral("%1 of %2 pixels").arg(area(regions.painted)).arg(bar)));

    regions.painted = QRegion();
    m_bar->showCount(11, 500);
    QTest::qWait(50);
    QCOMPARE(regions.painted.boundingRect(), m_bar->rect());
}

namespace {

// The design's font, and others whose digits are spaced otherwise, fall between pixels or stand
// out of their advance.
void addFontRows(const std::function<void(const char *, const QFont &)> &add)
{
    add("design", QFont(QStringLiteral("IPAPGothic"), 9));
    add("proportional", QFont(QStringLiteral("DejaVu Sans"), 10.5));
    add("large", QFont(QStringLiteral("Noto Sans CJK JP"), 14));
}

} // namespace

void TestReceiveBar::countsShownInTurnLookAsOnePaint_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("expected");
    QTest::newRow("the application's font") << QApplication::font() << 1234;
    addFontRows([](const char *name, const QFont &font) {
        for (int expected : { 400, 1234 })
            QTest::addRow("%s, of %d", name, expected) << font << expected;
    });
}

// What the screen holds after many small repaints is what one whole paint of the last count
// gives: no part of an earlier count or fill is left standing.
void TestReceiveBar::countsShownInTurnLookAsOnePaint()
{
    QFETCH(QFont, font);
    QFETCH(int, expected);
    m_bar->setFont(font);
    m_bar->showCount(0, expected);
    QTest::qWait(20);
    QList<int> counts { 1, 9, 10, 99, 100, 617, 999, 1000, 1233, 1234 };
    // A count at every few points as well, as a receive shows them.
    for (int received = 3; received < expected; received += 10)
        counts.append(received);
    std::sort(counts.begin(), counts.end());
    for (int received : counts) {
        if (received > expected)
            break;
        m_bar->showCount(received, expected);
        QTest::qWait(2);
    }
    // The offscreen platform grabs what the window's backing store holds.
    const QRect place(m_bar->mapTo(m_window.get(), QPoint(0, 0)), m_bar->size());
    const QImage screen
        = m_window->screen()
              ->grabWindow(m_window->winId(), place.x(), place.y(), place.width(), place.height())
              .toImage()
              .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = m_bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), fresh.size());
    QVERIFY(screen == fresh);
}

void TestReceiveBar::figureLooksAsTheTextDrawnWhole_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("expected");
    addFontRows([](const char *name, const QFont &font) {
        for (const auto &[received, expected] : { std::pair { 0, 3000 }, std::pair { 7, 3000 },
                 std::pair { 10, 3000 }, std::pair { 99, 3000 }, std::pair { 418, 3000 },
                 std::pair { 1111, 9999 }, std::pair { 2956, 9999 }, std::pair { 3000, 3000 },
                 std::pair { 123456789, 999999999 } })
            QTest::addRow("%s, %d of %d", name, received, expected) << font << received << expected;
    });
}

// The figure put together from digits shaped once is, pixel for pixel, the number as
// QPainter::drawText lays it out and draws it whole in the same place.
void TestReceiveBar::figureLooksAsTheTextDrawnWhole()
{
    QFETCH(QFont, font);
    QFETCH(int, received);
    QFETCH(int, expected);
    m_window->resize(600, 60);
    m_bar->setFont(font);
    m_bar->showCount(received, expected);
    const QImage shown = m_bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect figure = m_bar->figureRect();
    QVERIFY(!figure.isEmpty());
    // Below the figure's place and beside it the bar is one colour, the fill's or the base's.
    const QRect inside = figure.intersected(m_bar->rect().adjusted(1, 1, -1, -1));
    const QRgb background = shown.pixel(inside.left(), inside.top());
    QVERIFY2(shown.pixel(inside.left() - 2, inside.top()) == background
            && shown.pixel(inside.right() + 2, inside.top()) == background,
        "the fill's edge runs through the figure");
    bool inked = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            inked = inked || shown.pixel(x, y) != background;
    }
    QVERIFY2(inked, "no figure shown");

    // Beside the figure as well: the whole text ends and begins with a space, and drawText cuts
    // it at its rectangle.
    const QRect around = inside.adjusted(-2, 0, 2, 0);
    QImage drawn = shown;
    QPainter painter(&drawn);
    painter.fillRect(around, QColor(background));
    painter.setFont(m_bar->font());
    painter.setPen(m_bar->palette().color(QPalette::Text));
    painter.setClipRect(around);
    painter.drawText(figure, Qt::AlignRight | Qt::AlignVCenter, QString::number(received));
    painter.end();
    QVERIFY2(shown == drawn,
        qPrintable(QStringLiteral("the figure %1 in %2 differs").arg(received).arg(font.family())));
}

QTEST_MAIN(TestReceiveBar)
#include "tst_receivebar.moc"
