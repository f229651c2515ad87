#pragma once

#include "trackrecord.h"

#include <QWidget>

class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(const QString &serialPortName, QWidget *parent = nullptr);

    TrackRecord &track() { return m_track; }

private:
    QString m_serialPortName;
    TrackRecord m_track;
};
