#include "cutnames.h"

#include "textfit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyleOption>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace {

// Qt's text box draws its text this far in from its contents' left edge, and cuts it off at their
// right edge.
constexpr int TEXT_BOX_INSET = 2;

// The text laid out on one line in font, to measure where each of its characters ends.
class OneLine
{
public:
    OneLine(const QString &text, const QFont &font)
        : m_layout(text, font)
    {
        m_layout.beginLayout();
        m_line = m_layout.createLine();
        m_layout.endLayout();
    }

    double width() const { return m_line.naturalTextWidth(); }
    // How much of the text fits whole within room.
    QString fitting(double room) const
    {
        const QString &text = m_layout.text();
        return text.left(wholeCharactersWithin(
            text, room, [this](qsizetype length) { return m_line.cursorToX(int(length)); }));
    }

private:
    QTextLayout m_layout;
    QTextLine m_line;
};

// The lists of the panels are not cut to their width: a long name runs past the list's right edge,
// and the list scrolls sideways to it. What is drawn of a name ends with the last character that
// the list shows whole; a name not shown whole has its tooltip.
class CutNameTips : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text = seenOf(item);
        const QWidget *view = option.widget;
        (view ? view->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        if (seenOf(item) != item.text)
            QToolTip::showText(
                event->globalPos(), item.text.trimmed(), view->viewport(), view->visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }

private:
    // What of the item's text the list shows whole, up to its viewport's right edge (and to the
    // end of the item's own place, where the list cuts a text with "…" itself).
    QString seenOf(const QStyleOptionViewItem &item) const
    {
        const auto *view = qobject_cast<const QAbstractItemView *>(item.widget);
        if (!view)
            return item.text;
        const QStyle *style = view->style();
        // The list draws the text this far within the rectangle of its text.
        const int inset = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
        const int right = std::min(text.right() - inset, view->viewport()->rect().right());
        const OneLine line(item.text, item.font);
        const double room = right + 1 - (text.left() + inset);
        return line.width() <= room || text.right() - inset < view->viewport()->rect().right()
            ? item.text
            : line.fitting(room);
    }
};

} // namespace

NameBox::NameBox(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    connect(this, &QLineEdit::textChanged, this, &NameBox::fit);
    // A text set again as it was moves the cursor to its end, with no change of the text.
    connect(this, &QLineEdit::cursorPositionChanged, this, &NameBox::fit);
    fit();
}

void NameBox::fit()
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const int room = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).width()
        - TEXT_BOX_INSET;
    const QString name = text();
    const OneLine line(name, font());
    const bool cut = line.width() > room;
    setToolTip(cut ? name : QString());
    int margin = 0;
    if (cut && !hasFocus()) {
        const OneLine seen(line.fitting(room), font());
        margin = std::max(0, room - int(std::ceil(seen.width())));
        setCursorPosition(0);
    }
    if (textMargins().right() != margin)
        setTextMargins(0, 0, margin, 0);
}

void NameBox::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    fit();
}

void NameBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    fit();
}

void NameBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    fit();
}

void NameBox::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

QString DriveList::shownText(const QStyleOptionComboBox &option) const
{
    const QRect field
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label is drawn a pixel in from each side of the field.
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
}

void DriveList::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool DriveList::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        if (shownText(option) != option.currentText)
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), currentText(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QComboBox::event(event);
}

void showCutNamesInTips(QAbstractItemView *list)
{
    list->setItemDelegate(new CutNameTips(list));
}
