#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

// What the window's controls show at one moment, to be shown again later: of each control, whether
// it is hidden or disabled of its own, its place, and what a user or the work can change in it
// (the text of a text box, the choice of an option button).
class ControlsSnapshot
{
public:
    // Takes the controls below container: the widgets that bear a name, none of the toolkit's own.
    void take(QWidget *container);
    void restore() const;

private:
    struct Control
    {
        QPointer<QWidget> widget;
        bool hidden = false;
        bool enabled = true;
        QRect geometry;
        QString text;
        bool checked = false;
    };
    QList<Control> m_controls;
};
