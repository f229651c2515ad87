#include "form1.h"

Form1::Form1(const QString &serialPortName, QWidget *parent)
    : QWidget(parent), m_serialPortName(serialPortName)
{
    setWindowTitle(QStringLiteral("Form1"));
}
