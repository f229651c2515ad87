#pragma once

#include <QComboBox>
#include <QLineEdit>

class QAbstractItemView;

// Names shown whole where a box or a list is too narrow for them: a tooltip over a name that is
// cut carries all of it, and what is seen of a cut name ends with a whole character, never with
// a part of one.

// A text box for a name. Without the keyboard it shows a name too long for it from its start up
// to the last character that fits whole, and the whole name in its tooltip; with the keyboard it
// scrolls as any text box does.
class NameBox : public QLineEdit
{
public:
    explicit NameBox(const QString &text, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
};

// A drive list that shows a drive too long for it up to "…" after its last whole character, with
// the whole of it in its tooltip.
class DriveList : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownText(const QStyleOptionComboBox &option) const;
};

// The list's entries keep the list's own way of cutting a name ("…" after a whole character); a
// cut one shows its whole name, without the list's indentation, in a tooltip.
void showCutNamesInTips(QAbstractItemView *list);
